/*
 * Posts the pickup notification with the item's id; GliderSessionBehaviour counts the notification
 * itself and ignores the id.
 */
#include "game/glider/glider_pick_up_behaviour.h"

#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void GliderPickUpBehaviour::OnPicked() {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORGLIDER_PICKUP_ITEM, this,
                                                      DvPayload(itemID));
}

}  // namespace vexor
