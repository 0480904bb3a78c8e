/*
 * Passes the arm state posted by the pump-up phases on to an animator for as long as the component
 * is enabled.
 */
#include "game/gym/vexor_pump_up_ui_controller.h"

#include <cstdint>

#include "engine/animation/animator.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void VexorPumpUpUIController::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&VexorPumpUpUIController::OnState>(this),
                                                 DvMessageCenter::VEXORPUMPUP_CHANGEUI_STATE);
}

void VexorPumpUpUIController::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&VexorPumpUpUIController::OnState>(this),
                                                    DvMessageCenter::VEXORPUMPUP_CHANGEUI_STATE);
}

// `state` is stored before the animator is checked, so it is kept even when there is no animator
// or it lacks the parameter. A payload that is not an integer changes neither.
void VexorPumpUpUIController::OnState(DvSender, const DvPayload& e) {
    const auto* value = e.TryGet<std::int32_t>();
    if (!value) return;
    state = *value;
    if (uiAnimator && uiAnimator->HasParameter("angkatState")) uiAnimator->SetInteger("angkatState", *value);
}

}  // namespace vexor
