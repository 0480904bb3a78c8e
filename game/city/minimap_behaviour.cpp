/*
 * Slides the minimap panel between two horizontal positions on a button notification, which it
 * listens to while enabled. isOpen records where the panel is heading, not where it is, so a press
 * during a slide turns it round.
 */
#include "game/city/minimap_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void MinimapBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&MinimapBehaviour::OnMiniMap>(this),
                                                 DvMessageCenter::UIBUTTON_MINI_MAP);
}

void MinimapBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&MinimapBehaviour::OnMiniMap>(this),
                                                    DvMessageCenter::UIBUTTON_MINI_MAP);
}

void MinimapBehaviour::OnMiniMap(DvSender, const DvPayload&) {
    auto* rect = gameObject().GetComponent<engine::UIRect>();
    if (!rect) return;
    // The target is picked from the state before the flip: a closed panel heads for openY, -533 by
    // default.
    const float target = isOpen ? closeY : openY;
    isOpen = !isOpen;
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (!tweens) {
        rect->SetAnchoredPosition({target, rect->anchoredPosition().y});
        return;
    }
    // The running slide is cancelled first, or two tweens would write x at once; the new one
    // starts from the present x.
    if (tween_) tweens->Cancel(tween_);
    engine::TweenOptions options;
    options.ease = engine::Ease::InOutSine;
    options.owner = &gameObject();
    tween_ = tweens->Tween<float>(
        rect->anchoredPosition().x, target, 0.5f,
        [rect](float x) { rect->SetAnchoredPosition({x, rect->anchoredPosition().y}); }, options);
}

}  // namespace vexor
