#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace vexor {

/// The relay between the on-screen controls and the player: VB_JOYSTICK_RAW stores the stick's direction, which
/// goes out every frame as VB_INPUT_MNGR_RAW_AXIS (so the player keeps moving while the thumb rests, and stops in
/// the frame after a release); VB_SEND_ID with a button's name ("BUTTON_01" ...) posts "VB_INPUT_MNGR_" + name.
/// Payloads of another type are logged and ignored.
class InputManagerBehaviour : public engine::Component {
public:
    engine::Vec2 joystickAxisData;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnJoystick(DvSender sender, const DvPayload& e);
    void OnButton(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
