/*
 * Sets the pace of the scenery by posting the scroll speed; it moves nothing itself. Start and
 * pause notifications come in, and for each one accepted a speed notification goes out, which
 * ObjectScroller turns into velocity and GliderSessionBehaviour into distance.
 */
#include "game/glider/vexor_glider_game_behaviour.h"

#include <utility>

#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void VexorGliderGameBehaviour::Observe(bool add) {
    VexorGliderGameBehaviour* self = this;
    auto& bus = DvNotificationCenter::instance();
    // The same table adds and removes, so the two calls match.
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&VexorGliderGameBehaviour::OnStart>(self), DvMessageCenter::VEXORGLIDER_GAME_START},
        {DvHandler::Of<&VexorGliderGameBehaviour::OnPaused>(self), DvMessageCenter::VEXORGLIDER_GAME_PAUSED},
        {DvHandler::Of<&VexorGliderGameBehaviour::OnEnd>(self), DvMessageCenter::VEXORGLIDER_GAME_END},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void VexorGliderGameBehaviour::OnEnable() {
    Observe(true);
}
void VexorGliderGameBehaviour::OnDisable() {
    Observe(false);
}

void VexorGliderGameBehaviour::Start() {
    if (!vexorGliderObject) return;
    const engine::Vec3 p = vexorGliderObject->position();
    defaultGliderPosition = {p.x, p.y};
}

void VexorGliderGameBehaviour::SetScrollSpeed(float speed) {
    // The payload has to hold a float: ObjectScroller and GliderSessionBehaviour ask for that type
    // and ignore others.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORGLIDER_SET_SCROLL_SPEED, this,
                                                      DvPayload(speed));
}

void VexorGliderGameBehaviour::OnStart(DvSender, const DvPayload&) {
    SetScrollSpeed(scrollSpeed);
}

void VexorGliderGameBehaviour::OnPaused(DvSender, const DvPayload& e) {
    const bool* paused = e.TryGet<bool>();
    if (!paused) {
        runtime().log().Warning("glider game: VEXORGLIDER_GAME_PAUSED without a bool is ignored");
        return;
    }
    // A pause is speed 0, so the distance stops along with the scenery; with the default, resuming
    // sends 4 again.
    SetScrollSpeed(*paused ? 0.0f : scrollSpeed);
}

// The scenery therefore keeps scrolling after a crash until the reset of a retry stops it.
void VexorGliderGameBehaviour::OnEnd(DvSender, const DvPayload&) {}

}  // namespace vexor
