/*
 * Maps content type names to checks that run the matching parser, drop what it parsed and hand
 * back its error text, or an empty string when parsing succeeds.
 */
#include "engine/animation/animation_content.h"

#include "engine/animation/animator_controller.h"
#include "engine/animation/timeline.h"

namespace engine {

std::map<std::string, std::function<std::string(std::string_view)>, std::less<>> AnimationContentValidators() {
    return {
        {"AnimatorController",
         [](std::string_view json) {
             std::string error;
             return ParseAnimatorController(json, &error) ? std::string() : error;
         }},
        {"Timeline",
         [](std::string_view json) {
             std::string error;
             return ParseTimeline(json, &error) ? std::string() : error;
         }},
    };
}

}  // namespace engine
