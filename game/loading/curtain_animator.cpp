/*
 * Separates a curtain's logical state from its visible fade. Awake and SetInteger both lead to
 * Move, which switches the state, panel activation and pointer blocking at once and leaves only
 * the alpha, and the hiding of an opened panel, to a tween.
 */
#include "game/loading/curtain_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"

namespace vexor {

CurtainAnimator::Parts CurtainAnimator::BuildClosed(engine::Runtime& runtime, engine::GameObject* parent) {
    Parts parts;
    parts.curtain = runtime.CreateGameObject("Curtain", parent);
    parts.curtain->AddComponent<engine::UIRect>();
    parts.panel = runtime.CreateGameObject("Panel", parts.curtain);
    parts.panel->AddComponent<engine::UIRect>();
    parts.panel->AddComponent<engine::CanvasGroup>();
    parts.animator = parts.curtain->AddComponent<CurtainAnimator>();
    parts.animator->panel = parts.panel;
    parts.animator->initialState = kClosed;
    return parts;
}

void CurtainAnimator::Awake() {
    parameters_[std::string(kEnclosureState)] = initialState;
    // Any starting value but kOpen places the curtain closed, without a fade.
    Move(initialState == kOpen ? kOpen : kClosed, false);
}

void CurtainAnimator::SetInteger(std::string_view name, int value) {
    // Stored before the checks, so GetInteger also answers for other names and for values that
    // move nothing: after a 7 it returns 7 while state_ is unchanged.
    parameters_[std::string(name)] = value;
    if (name != kEnclosureState) return;
    if (value != kClosed && value != kOpen) {
        runtime().log().Warning("curtain " + gameObject().Path() + ": EnclosureState " + std::to_string(value) +
                                " is not a curtain state; the curtain stays as it is");
        return;
    }
    Move(value, true);
}

int CurtainAnimator::GetInteger(std::string_view name) const {
    const auto it = parameters_.find(name);
    return it == parameters_.end() ? 0 : it->second;
}

bool CurtainAnimator::IsFullyOpen() const {
    // state_ turns to kOpen when the fade begins; the inactive panel is what marks its end.
    return state_ == kOpen && (!panel || !panel->activeSelf());
}

engine::CanvasGroup* CurtainAnimator::Group() const {
    return panel ? panel->GetComponent<engine::CanvasGroup>() : nullptr;
}

void CurtainAnimator::Move(int state, bool animate) {
    auto* tweens = runtime().FindService<engine::Tweens>();
    // A fade still running would compete for the alpha, and its finish could hide a panel that has
    // just been closed again.
    if (tweens && tween_) tweens->Cancel(tween_);
    tween_ = {};
    state_ = state;
    engine::CanvasGroup* group = Group();
    const float target = state == kClosed ? 1.0f : 0.0f;
    auto finish = [this, state] {
        if (state == kOpen && panel) panel->SetActive(false);
    };
    // Must be active before fading in, or the rising alpha would not be seen.
    if (panel && state == kClosed) panel->SetActive(true);
    if (group) group->SetBlocksRaycasts(state == kClosed);
    if (!group || !animate || !tweens || transitionSeconds <= 0 || !gameObject().activeInHierarchy()) {
        if (group) group->SetAlpha(target);
        finish();
        return;
    }
    engine::TweenOptions options;
    options.clock = engine::TweenClock::Real;
    options.owner = &gameObject();
    options.onComplete = finish;
    // Starts from the current alpha, so a reversal does not jump: closing at 0.4 runs from 0.4 to
    // 1, still over the full transitionSeconds.
    tween_ = tweens->Tween<float>(
        group->alpha(), target, transitionSeconds, [group](float alpha) { group->SetAlpha(alpha); }, options);
}

}  // namespace vexor
