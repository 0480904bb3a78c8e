/*
 * Turns a pickup into a notification that carries its calories, looked up from the item id; an id
 * worth nothing ends without posting anything.
 */
#include "game/hillrace/pick_item.h"

#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/hillrace/hill_race_rules.h"

namespace vexor {

void PickItem::OnPicked() {
    const int calories = HillItemCalories(itemID);
    if (calories <= 0) return;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, this,
                                                      DvPayload(std::int32_t{calories}));
}

}  // namespace vexor
