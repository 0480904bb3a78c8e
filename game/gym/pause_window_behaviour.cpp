/*
 * Turns each pause state message into a window's active flag and an animator integer, listening
 * only while the component is enabled.
 */
#include "game/gym/pause_window_behaviour.h"

#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void PauseWindowBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&PauseWindowBehaviour::OnState>(this),
                                                 DvMessageCenter::PAUSEWINDOW_STATE_UPDATE);
}

void PauseWindowBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&PauseWindowBehaviour::OnState>(this),
                                                    DvMessageCenter::PAUSEWINDOW_STATE_UPDATE);
}

void PauseWindowBehaviour::OnState(DvSender, const DvPayload& e) {
    const auto* state = e.TryGet<std::int32_t>();
    if (!state) return;
    // Only 1 shows the window and any other value hides it, but the animator gets the number as it
    // came: a 2 would hide the window and set PauseState to 2.
    if (window) window->SetActive(*state == 1);
    if (animator && animator->HasParameter("PauseState")) animator->SetInteger("PauseState", *state);
}

}  // namespace vexor
