/*
 * Links the notification bus to an animator in both directions. A pose number arriving on the bus
 * is written to the animator, and named events fired by its clips go back out as notifications
 * with this component as sender. The bus side is live only between OnEnable and OnDisable, which
 * must name the same handler and message for the removal to match.
 */
#include "game/gym/character_pose_controller.h"

#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void CharacterPoseController::Awake() {
    if (!animator) animator = gameObject().GetComponent<engine::Animator>();
}

void CharacterPoseController::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&CharacterPoseController::OnChangePose>(this),
                                                 DvMessageCenter::VEXORPOSE_CHANGE_POSE);
}

void CharacterPoseController::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&CharacterPoseController::OnChangePose>(this),
                                                    DvMessageCenter::VEXORPOSE_CHANGE_POSE);
}

void CharacterPoseController::OnChangePose(DvSender, const DvPayload& e) {
    const auto* pose = e.TryGet<std::int32_t>();
    // A payload that is not a 32-bit integer, or a missing animator, leaves the current pose as it
    // is.
    if (pose && animator) animator->SetInteger("PoseState", *pose);
}

bool CharacterPoseController::OnNamedEvent(const engine::NamedEvent& event) {
    if (event.function == "PoseDone") {
        PoseDone();
        return true;
    }
    if (event.function == "PumpupPointStrike") {
        PumpupPointStrike();
        return true;
    }
    // Answers false for names not handled here, so the caller can tell them from the two above.
    return false;
}

void CharacterPoseController::PoseDone() {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORPOSE_POSE_DONE, this);
}

void CharacterPoseController::PumpupPointStrike() {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORPUMPUP_POINTSCORE, this);
}

}  // namespace vexor
