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
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (!tweens || tweenSpeed <= 0) {
        Finish(true);
        return;
    }
    animating_ = true;
    opening_ = true;
    const engine::Vec2 fromSize = panelRect ? panelRect->sizeDelta() : closeRect;
    const engine::Vec2 fromImage = largeImageRect ? largeImageRect->anchoredPosition() : closeImgPos;
    engine::TweenOptions image{.ease = engine::Ease::InSine, .owner = &gameObject()};
    imageTween_ = tweens->Tween(
        fromImage, engine::Vec2{openImgPos.x, fromImage.y}, tweenSpeed,
        [this](engine::Vec2 p) {
            if (largeImageRect) largeImageRect->SetAnchoredPosition(p);
        },
        image);
    engine::TweenOptions panel{.ease = engine::Ease::InSine, .owner = &gameObject()};
    panel.onComplete = [this] { Finish(true); };
    panelTween_ = tweens->Tween(
        fromSize, openRect, tweenSpeed,
        [this](engine::Vec2 s) {
            if (panelRect) panelRect->SetSizeDelta(s);
        },
        panel);
}

void DeckDetailBehaviour::CloseDetail() {
    if (!isOpen || animating_) return;
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (!tweens || tweenSpeed <= 0) {
        Finish(false);
        return;
    }
    animating_ = true;
    opening_ = false;
    const engine::Vec2 fromSize = panelRect ? panelRect->sizeDelta() : openRect;
    const engine::Vec2 fromImage = largeImageRect ? largeImageRect->anchoredPosition() : openImgPos;
    engine::TweenOptions image{.ease = engine::Ease::OutSine, .owner = &gameObject()};
    imageTween_ = tweens->Tween(
        fromImage, engine::Vec2{closeImgPos.x, fromImage.y}, tweenSpeed,
        [this](engine::Vec2 p) {
            if (largeImageRect) largeImageRect->SetAnchoredPosition(p);
        },
        image);
    engine::TweenOptions panel{.ease = engine::Ease::OutSine, .owner = &gameObject()};
    panel.onComplete = [this] { Finish(false); };
    panelTween_ = tweens->Tween(
        fromSize, closeRect, tweenSpeed,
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
