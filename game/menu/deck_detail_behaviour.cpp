/*
 * Opens and closes the deck's detail card with two parallel tweens, one for the panel's size and
 * one for the picture's position. OpenDetail and CloseDetail check the state and hand over to
 * Move, which starts the tweens; a move ends in Finish, which sets the exact end values and the
 * flags. While a move runs, isOpen still holds the old state, so animating_ is what turns away
 * requests in between.
 */
#include "game/menu/deck_detail_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"

namespace vexor {

void DeckDetailBehaviour::Start() {
    if (panelRect) {
        panelRect->SetSizeDelta(closeRect);
        panelRect->gameObject().SetActive(false);
    }
    if (largeImageRect) largeImageRect->SetAnchoredPosition(closeImgPos);
    if (blackCurtaint) blackCurtaint->SetActive(false);
    isOpen = false;
}

void DeckDetailBehaviour::OpenDetail() {
    if (isOpen || animating_) return;
    if (blackCurtaint) blackCurtaint->SetActive(true);
    if (panelRect) panelRect->gameObject().SetActive(true);
    Move(true);
}

void DeckDetailBehaviour::CloseDetail() {
    if (!isOpen || animating_) return;
    Move(false);
}

void DeckDetailBehaviour::Move(bool open) {
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (!tweens || tweenSpeed <= 0) {
        Finish(open);
        return;
    }
    animating_ = true;
    opening_ = open;
    // Starts from the panel's present size. With the default values opening goes from 775 x 0 to
    // 775 x 430, so just the height grows.
    const engine::Vec2 fromSize = panelRect ? panelRect->sizeDelta() : (open ? closeRect : openRect);
    const engine::Vec2 fromImage =
        largeImageRect ? largeImageRect->anchoredPosition() : (open ? closeImgPos : openImgPos);
    const engine::Ease ease = open ? engine::Ease::InSine : engine::Ease::OutSine;
    engine::TweenOptions image{.ease = ease, .owner = &gameObject()};
    imageTween_ = tweens->Tween(
        fromImage, engine::Vec2{open ? openImgPos.x : closeImgPos.x, fromImage.y}, tweenSpeed,
        [this](engine::Vec2 p) {
            if (largeImageRect) largeImageRect->SetAnchoredPosition(p);
        },
        image);
    engine::TweenOptions panel{.ease = ease, .owner = &gameObject()};
    // Only the panel tween reports the end. Finish then cancels the image tween as well and sets
    // its final x, so it does not matter which of the two ends first.
    panel.onComplete = [this, open] { Finish(open); };
    panelTween_ = tweens->Tween(
        fromSize, open ? openRect : closeRect, tweenSpeed,
        [this](engine::Vec2 s) {
            if (panelRect) panelRect->SetSizeDelta(s);
        },
        panel);
}

void DeckDetailBehaviour::Finish(bool open) {
    if (auto* tweens = runtime().FindService<engine::Tweens>()) {
        tweens->Cancel(panelTween_);
        tweens->Cancel(imageTween_);
    }
    panelTween_ = imageTween_ = {};
    animating_ = false;
    isOpen = open;
    if (panelRect) panelRect->SetSizeDelta(open ? openRect : closeRect);
    if (largeImageRect) {
        const float y = largeImageRect->anchoredPosition().y;
        largeImageRect->SetAnchoredPosition({open ? openImgPos.x : closeImgPos.x, y});
    }
    // Hiding waits for the end of a close, so curtain and panel stay visible while the panel
    // shrinks.
    if (!open) {
        if (blackCurtaint) blackCurtaint->SetActive(false);
        if (panelRect) panelRect->gameObject().SetActive(false);
    }
}

void DeckDetailBehaviour::OnDisable() {
    // A tween owned by a hidden object never resumes: land where the move was going.
    if (animating_) Finish(opening_);
}

}  // namespace vexor
