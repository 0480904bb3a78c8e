/*
 * Fills the robot panel from the character table and the player's progress, and keeps the chosen
 * robot in the game master. Two routines started in OnEnable share the work: Populate builds the
 * pages and sets isPopulated, and FirstPick waits for that flag before it selects a robot. Once
 * both have finished, showing the panel again only reapplies the milk-glass rule and posts
 * ENCLOSURE_STATE_UPDATE 1. Progress is read while the pages are built, so an item keeps the
 * energy sprite and usable state of that moment.
 */
#include "game/menu/select_char_master_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/char_bot_container_behaviour.h"

namespace vexor {

void SelectCharMasterController::OnEnable() {
    ObserveSelections(true);
    // Routines end when the panel is hidden, so an interrupted build or first pick starts again here.
    if (!isPopulated) {
        StartRoutine(Populate());
    } else {
        ApplyMilkGlassRule();
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
    }
    // Separate from isPopulated because the panel can be hidden after the build but before the
    // pick; the next showing then starts only the pick.
    if (!firstPickDone_) StartRoutine(FirstPick());
}

void SelectCharMasterController::OnDisable() {
    ObserveSelections(false);
}

engine::Routine SelectCharMasterController::Populate() {
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("character panel: no game master or player data");
        co_return;
    }
    std::vector<std::string> ids;
    for (const std::string& id : master->characterOrder) {
        const CharacterData* c = master->GetCharData(id);
        if (c && (c->charType == CharacterTypes::ROBOT || c->charType == CharacterTypes::COMBINED)) ids.push_back(id);
    }
    const PlayerData& player = *master->playerData;
    BuildPages(ids, [&](CharBotContainerBehaviour& item, const CharacterData& c) {
        const PlayerVexorData* progress = player.kivetsDatas.Find(c.charCID);
        const int energy = progress ? progress->energy : 0;
        // The clamp keeps the index inside the four sprites: energy 5 takes sprite 3 and -1 takes
        // sprite 0. A robot without a progress record counts as energy 0 and, by the test below,
        // stays unusable.
        item.SetupCharItem(c.charCID, FramePictureKey(c),
                           susuSprite[static_cast<std::size_t>(std::clamp(energy, 0, 3))], c.charName);
        if (progress && (progress->unlocked || progress->energy > 0)) item.ActivateItem();
    });
    co_await engine::NextFrame();
    ApplyMilkGlassRule();
    co_await engine::NextFrame();
    isPopulated = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

engine::Routine SelectCharMasterController::FirstPick() {
    co_await engine::WaitUntil([this] { return isPopulated; });
    GameMaster* master = GameMaster::instance;
    if (!master) co_return;
    // Set only after the wait, so a routine ended earlier leaves it false and OnEnable starts a
    // new one.
    firstPickDone_ = true;
    if (master->selectedCID.empty()) master->selectedCID = kFirstPick;
    // Runs for a choice kept from before as well, since the details and the model are shown only
    // through Select.
    Select(master->selectedCID);
}

void SelectCharMasterController::ApplyMilkGlassRule() {
    const GameMaster* master = GameMaster::instance;
    // Without a game master the glasses are shown, the same as on a path other than the gym one.
    const bool show = !master || master->mainmenuLastPanel != MenuPanelTypes::VEXOR_GYM;
    for (const auto& [id, item] : items())
        item->HideShowSusu(show);
}

void SelectCharMasterController::Select(const std::string& cid) {
    GameMaster* master = GameMaster::instance;
    if (!master) return;
    const CharacterData* character = master->GetCharData(cid);  // An unknown id is logged by the look-up.
    // Returning before the first write keeps the id and both picture keys in step: they all change
    // or none does.
    if (!character) return;
    master->selectedCID = cid;
    master->selectedCharImg = FramePictureKey(*character);
    master->selectedCharImgLarge = "DETAIL_" + cid;
    ShowDetails(*master, *character);
    ShowModel(*master, cid + "_POSE");
}

}  // namespace vexor
