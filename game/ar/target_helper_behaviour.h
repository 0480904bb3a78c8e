#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Animator;
class UIText;
}  // namespace engine

namespace vexor {

/// The on-screen aiming frame of the scan scenes: shows the scan controller's message and animates with tracking
/// ("TargetState" 0 while a target is found, 1 once it is lost).
class TargetHelperBehaviour : public engine::Component {
public:
    engine::Animator* targetHelperAnimator = nullptr;
    engine::UIText* targetMessage = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnTargetMessage(DvSender sender, const DvPayload& e);
    void OnTrackingFound(DvSender sender, const DvPayload& e);
    void OnTrackingLost(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
