#pragma once

#include "engine/core/component.h"

namespace engine {

class GameObject;

/// Fades and locks a whole branch of the UI: the group's object and everything under it.
///
/// `alpha` multiplies the alpha of the branch (groups nest by multiplying). A group that is not `interactable`,
/// or that does not `blocksRaycasts` (the pointer goes through it), makes every control of the branch
/// unusable: buttons cannot be pressed, sliders, toggles and input fields take no user input. Changes from code
/// still apply. A disabled group component has no effect.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    /// Clamped to 0..1; NaN is ignored.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

    /// The nearest enabled group, on `object` itself or above it, that keeps the branch from user input; null
    /// when there is none.
    static const CanvasGroup* BlockingGroup(const GameObject& object);
    /// The product of the alphas of the enabled groups on `object` and above it (1 without groups).
    static float EffectiveAlpha(const GameObject& object);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
