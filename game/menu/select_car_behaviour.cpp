/*
 * Builds the list of cars on request and writes the chosen car into the game master.
 * StartPopulateCar starts the Populate routine, which sets isBuilt after the pages have existed
 * for a frame and then posts ENCLOSURE_STATE_UPDATE 1. FirstPick, started from Start, waits for
 * that flag and calls Select only if no car has been chosen by then. A finished list is kept, so
 * later calls just post the notification.
 */
#include "game/menu/select_car_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/char_bot_container_behaviour.h"

namespace vexor {

void SelectCarBehaviour::OnEnable() {
    ObserveSelections(true);
}

void SelectCarBehaviour::OnDisable() {
    ObserveSelections(false);
    ClearModels();
    populating_ = false;  // Its routine ended with the object.
}

void SelectCarBehaviour::Start() {
    StartRoutine(FirstPick());
}

void SelectCarBehaviour::StartPopulateCar() {
    if (isBuilt) {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
        return;
    }
    // populating_ stays set across the frame wait in Populate, so a second call in that time does
    // not build the pages twice.
    if (!populating_) StartRoutine(Populate());
}

engine::Routine SelectCarBehaviour::Populate() {
    GameMaster* master = GameMaster::instance;
    if (!master) {
        runtime().log().Error("car panel: no game master");
        co_return;
    }
    const CharacterData* robot = master->GetSelectedCharData();
    // Leaves before isBuilt is set, so FirstPick picks no car for such a robot, and a later call
    // with another robot can still build the list.
    if (robot && robot->charR_SPD > 0) {
        runtime().log().Info("car panel: " + robot->charCID + " drives its own car; no list is built");
        co_return;
    }
    populating_ = true;
    std::vector<std::string> ids;
    for (const std::string& id : master->characterOrder) {
        const CharacterData* c = master->GetCharData(id);
        if (c && c->charType == CharacterTypes::ROBOT && c->charR_SPD > 0) ids.push_back(id);
    }
    BuildPages(ids, [](CharBotContainerBehaviour& item, const CharacterData& c) {
        item.SetupCharItem(c.charCID, FramePictureKey(c), "", c.charName);
        item.ActivateItem();
    });
    co_await engine::NextFrame();
    isBuilt = true;
    populating_ = false;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

engine::Routine SelectCarBehaviour::FirstPick() {
    co_await engine::WaitUntil([this] { return isBuilt; });
    GameMaster* master = GameMaster::instance;
    if (master && master->selectedCarCID.empty()) Select(kFirstPick);
}

void SelectCarBehaviour::Select(const std::string& cid) {
    GameMaster* master = GameMaster::instance;
    if (!master) return;
    const CharacterData* character = master->GetCharData(cid);
    if (!character) return;
    // The stored key includes the suffix and also names the model: "VXR_UNIT_B" becomes
    // "VXR_UNIT_B_HILL" with isHill, otherwise "VXR_UNIT_B_CAR". An id without character data has
    // returned above, so it leaves the earlier choice in place.
    const std::string key = cid + (isHill ? "_HILL" : "_CAR");
    master->selectedCarCID = key;
    ShowDetails(*master, *character);
    ShowModel(*master, key);
}

}  // namespace vexor
