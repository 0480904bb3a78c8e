/*
 * Publishes the camera's directions on the notification bus at the physics rate.
 */
#include "game/city/main_camera_basis_behaviour.h"

#include "engine/core/transform.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void MainCameraBasisBehaviour::FixedUpdate() {
    // Both vectors are refreshed before the post, because the same record goes out again each
    // step.
    basis_->forward = transform().forward();
    basis_->right = transform().right();
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::HACKNSLASH_BROADCAST_MAINCAMERA_TRANS, this,
                                                      DvPayload::Record(basis_));
}

}  // namespace vexor
