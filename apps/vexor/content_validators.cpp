/*
 * Starts from the animation checks and adds the image-target check, replacing an entry already
 * held under that type, so one map serves both.
 */
#include "apps/vexor/content_validators.h"

#include "engine/animation/animation_content.h"
#include "engine/ar/target_database.h"

namespace vexor::app {

std::map<std::string, std::function<std::string(std::string_view)>, std::less<>> ContentValidators() {
    auto validators = engine::AnimationContentValidators();
    validators[engine::ar::kTargetDatabaseType] = engine::ar::CheckTargetDatabase;
    return validators;
}

}  // namespace vexor::app
