#pragma once

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "game/core/dv_handler.h"

namespace engine {
class Animator;
}

namespace vexor {

/// The robot's pose display, on the object of the pose model's animator: while enabled it follows
/// VEXORPOSE_CHANGE_POSE into the animator's integer "PoseState". The model's clips call back through their events:
/// "PoseDone" at the end of a pose posts VEXORPOSE_POSE_DONE, "PumpupPointStrike" at the moment of a lift posts
/// VEXORPUMPUP_POINTSCORE.
class CharacterPoseController : public engine::Component, public engine::INamedEventReceiver {
public:
    /// The animator driven; its own object's when null.
    engine::Animator* animator = nullptr;

    bool OnNamedEvent(const engine::NamedEvent& event) override;
    void PoseDone();
    void PumpupPointStrike();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnChangePose(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
