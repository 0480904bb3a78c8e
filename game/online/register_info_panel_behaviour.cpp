/*
 * Animates a question panel between a shut and an open height. OpenInfo and CloseInfo both end in
 * Move, which records the wanted direction, sets the input lock and starts a tween from the
 * present height; the tween's end, or a jump when no tween can run, calls Finish. wantOpen_
 * changes as soon as a motion is asked for, while isOpen turns true only in Finish.
 */
#include "game/online/register_info_panel_behaviour.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/easing.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace vexor {

namespace {
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void RegisterInfoPanelBehaviour::Awake() {
    isOpen = false;
    wantOpen_ = false;
    SetHeight(closeRect.y);
    Show(blackCurtaint, false);
    if (panelRect) Show(&panelRect->gameObject(), false);
}

// The tween's callbacks capture this, so it is cancelled before the component goes out of use.
void RegisterInfoPanelBehaviour::OnDisable() {
    if (auto* tweens = runtime().FindService<engine::Tweens>()) tweens->Cancel(tween_);
    tween_ = {};
}

void RegisterInfoPanelBehaviour::SetInfo(std::string question, int button) {
    if (questionText) questionText->SetText(std::move(question));
    Show(OKButton, button >= 1);
    Show(CancelButton, button >= 2);
}

bool RegisterInfoPanelBehaviour::IsShown() const {
    return panelRect && panelRect->gameObject().activeInHierarchy();
}

void RegisterInfoPanelBehaviour::OpenInfo() {
    // Testing wantOpen_ rather than isOpen makes a repeated call do nothing during growth, yet
    // lets a call during a shrink through to reverse it.
    if (wantOpen_) return;
    Show(blackCurtaint, true);
    if (panelRect) Show(&panelRect->gameObject(), true);
    Move(true);
}

void RegisterInfoPanelBehaviour::CloseInfo() {
    if (!wantOpen_) return;
    Move(false);
}

void RegisterInfoPanelBehaviour::Move(bool open) {
    wantOpen_ = open;
    isOpen = false;
    Lock(open);
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (tweens) tweens->Cancel(tween_);
    tween_ = {};
    const float from = panelRect ? panelRect->sizeDelta().y : (open ? closeRect.y : openRect.y);
    const float to = open ? openRect.y : closeRect.y;
    const float span = std::abs(openRect.y - closeRect.y);
    // A motion turned round part way takes the share of the full time that is left.
    const float share = span > 0 ? std::clamp(std::abs(to - from) / span, 0.0f, 1.0f) : 0.0f;
    // With nothing to animate, the end height and Finish are applied at once, so the panel is
    // already in its final state when the call returns.
    if (!tweens || !isActiveAndEnabled() || share == 0.0f || tweenSpeed <= 0) {
        if (!tweens) runtime().log().Warning("RegisterInfoPanelBehaviour: the runtime has no tweens; the panel jumps");
        SetHeight(to);
        Finish(open);
        return;
    }
    engine::TweenOptions options;
    options.ease = open ? engine::Ease::InSine : engine::Ease::OutSine;
    options.clock = engine::TweenClock::Real;
    options.owner = &gameObject();
    options.onComplete = [this, open] { Finish(open); };
    // Closing from height 95 of 380 has a share of 0.25, so with a full time of 0.3 seconds it
    // lasts 0.075 seconds.
    tween_ = tweens->Tween<float>(
        from, to, tweenSpeed * share, [this](float h) { SetHeight(h); }, std::move(options));
}

void RegisterInfoPanelBehaviour::SetHeight(float height) {
    if (panelRect) panelRect->SetSizeDelta({openRect.x, height});
}

void RegisterInfoPanelBehaviour::Finish(bool open) {
    tween_ = {};
    if (open) {
        isOpen = true;
        return;
    }
    isOpen = false;
    Show(blackCurtaint, false);
    if (panelRect) Show(&panelRect->gameObject(), false);
}

void RegisterInfoPanelBehaviour::Lock(bool locked) {
    if (lockedGroup) lockedGroup->SetInteractable(!locked);
}

}  // namespace vexor
