/*
 * Posts DATA_GAMEDATA_READY from Start, with this component as the sender; in debug mode it logs a
 * warning and returns before the post, so listeners hear nothing from it.
 */
#include "game/core/debug_game_master.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void DebugGameMaster::Start() {
    if (debugMode) {
        runtime().log().Warning("scene announcer on " + gameObject().Path() +
                                ": the development mode is not part of this build; nothing announced");
        return;
    }
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_GAMEDATA_READY, this);
}

}  // namespace vexor
