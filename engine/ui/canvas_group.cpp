/*
 * Works out what canvas groups do to an object by walking from it up through its parents at each
 * query. Nothing is cached, so a changed group or a new parent counts from the next call.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    // std::clamp would hand NaN back, and a single NaN would spoil the alpha product of the whole
    // branch.
    if (std::isnan(alpha)) return;
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

const CanvasGroup* CanvasGroup::BlockingGroup(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const auto* group : o->GetComponents<CanvasGroup>())
            if (group->enabled() && (!group->interactable_ || !group->blocksRaycasts_)) return group;
    return nullptr;
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    for (const GameObject* o = &object; o; o = o->parent())
        for (const auto* group : o->GetComponents<CanvasGroup>())
            if (group->enabled()) alpha *= group->alpha_;
    return alpha;
}

}  // namespace engine
