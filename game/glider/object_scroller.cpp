/*
 * Drives a piece of scenery by notification alone: OnScrollSpeed turns the speed into a leftward
 * body velocity, which stays set until the next speed or reset. OnReset returns the object to the
 * position Awake recorded and brings back its items if it also carries a RepeatingObject.
 */
#include "game/glider/object_scroller.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/glider/repeating_object.h"

namespace vexor {

void ObjectScroller::Observe(bool add) {
    ObjectScroller* self = this;
    auto& bus = DvNotificationCenter::instance();
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&ObjectScroller::OnScrollSpeed>(self), DvMessageCenter::VEXORGLIDER_SET_SCROLL_SPEED},
        {DvHandler::Of<&ObjectScroller::OnReset>(self), DvMessageCenter::VEXORGLIDER_GAME_RESET},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void ObjectScroller::Awake() {
    // A body set in the configuration wins; without any body, speeds have no effect.
    if (!rbody) rbody = gameObject().GetComponent<engine::Rigidbody2D>();
    startPosition = transform().position();
}

void ObjectScroller::OnEnable() {
    Observe(true);
}
void ObjectScroller::OnDisable() {
    Observe(false);
}

void ObjectScroller::OnScrollSpeed(DvSender, const DvPayload& e) {
    const float* speed = e.TryGet<float>();
    if (!speed) {
        runtime().log().Warning("scroller: VEXORGLIDER_SET_SCROLL_SPEED without a float is ignored");
        return;
    }
    // The sign is turned below to go left: a speed of 4 gives -4, or -1 for a parallax background.
    const float s = isParalaxBG ? kParallaxFactor * *speed : *speed;
    if (rbody) rbody->SetVelocity({-s, 0});
}

void ObjectScroller::OnReset(DvSender, const DvPayload&) {
    if (rbody) rbody->SetVelocity({0, 0});
    transform().SetPosition(startPosition);
    // Put back this way the stretch has not wrapped, so items picked in the last flight are
    // reactivated here.
    if (auto* repeating = gameObject().GetComponent<RepeatingObject>()) repeating->ReenableItems();
}

}  // namespace vexor
