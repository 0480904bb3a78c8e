/*
 * Drives a tabbed panel and a set of bulk edits on the player's progress. While enabled, it
 * receives a page number by notification, and ShowPanel activates that page and deactivates the
 * others. Each bulk edit first asks Progress for the shared player data, gives up on null, and
 * then writes through the data's setters by character id or map slot.
 */
#include "game/menu/master_panel_control.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"

namespace vexor {

void MasterPanelControl::OnEnable() {
    AddObserver(this, DvHandler::Of<&MasterPanelControl::OnToggleChanged>(this),
                DvMessageCenter::UIBUTTON_TOGGLE_CHANGED);
}

// Must name the same handler and notification as OnEnable, or the registration made there is not
// the one removed.
void MasterPanelControl::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&MasterPanelControl::OnToggleChanged>(this),
                   DvMessageCenter::UIBUTTON_TOGGLE_CHANGED);
}

void MasterPanelControl::OnToggleChanged(DvSender, const DvPayload& e) {
    // The payload has to hold exactly a 32-bit integer; a poster using another type ends in the
    // warning below.
    const auto* page = e.TryGet<std::int32_t>();
    if (!page) {
        runtime().log().Warning("master panel: UIBUTTON_TOGGLE_CHANGED without a page number");
        return;
    }
    ShowPanel(*page);
}

void MasterPanelControl::ShowPanel(int index) {
    // Checked before the loop, so a bad index leaves the current page up instead of hiding them
    // all.
    if (index < 0 || index >= static_cast<int>(panels.size())) {
        runtime().log().Warning("master panel: no tab page " + std::to_string(index));
        return;
    }
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i]) panels[i]->SetActive(static_cast<int>(i) == index);
}

// Hides the object without destroying it, so OptionMasterControl::OpenMasterPanel can activate the
// same one again.
void MasterPanelControl::CloseMasterPanel() {
    gameObject().SetActive(false);
}

// The pointer is borrowed from the game master, which keeps ownership; callers use it within one
// operation and do not store it. `operation` only labels the log line.
PlayerData* MasterPanelControl::Progress(const char* operation) {
    if (GameMaster::instance && GameMaster::instance->playerData) return GameMaster::instance->playerData.get();
    runtime().log().Error(std::string("master panel: ") + operation + " needs the player's progress");
    return nullptr;
}

void MasterPanelControl::UnlockAllKivets() {
    PlayerData* data = Progress("UnlockAllKivets");
    if (!data) return;
    const auto* calendar = runtime().FindService<engine::Calendar>();
    // Read once before the loop, so all characters get the same time; the machine's clock stands
    // in when no calendar service is registered.
    const engine::DateTime now = calendar ? calendar->Now() : engine::Calendar::MachineNow();
    for (const auto& [cid, record] : data->kivetsDatas)
        data->VexorSetUnlocked(cid, true, now);
}

void MasterPanelControl::RefillAllKivetsEnergy() {
    PlayerData* data = Progress("RefillAllKivetsEnergy");
    if (!data) return;
    for (const auto& [cid, record] : data->kivetsDatas)
        data->VexorSetEnergy(cid, 3);
}

void MasterPanelControl::UnlockAllMap() {
    PlayerData* data = Progress("UnlockAllMap");
    if (!data) return;
    for (int slot = 0; slot < PlayerData::kMapSlots; ++slot)
        data->MapSetUnlocked(slot, true);
}

void MasterPanelControl::UnlockAllGym() {
    PlayerData* data = Progress("UnlockAllGym");
    if (!data) return;
    for (int slot = 0; slot < PlayerData::kMapSlots; ++slot)
        data->MapSetGymUnlocked(slot, true);
}

// Covers two stores: energies kept per map slot, and the gym energy kept per character.
void MasterPanelControl::ResetAllMapEnergy() {
    PlayerData* data = Progress("ResetAllMapEnergy");
    if (!data) return;
    for (int slot = 0; slot < PlayerData::kMapSlots; ++slot) {
        data->MapSetGymEnergy(slot, 3);
        data->MapSetMiniGameEnergy(slot, 3);
    }
    for (const auto& [cid, record] : data->kivetsDatas)
        data->VexorSeGymEnergy(cid, 3);
}

void MasterPanelControl::ResetAllMap() {
    PlayerData* data = Progress("ResetAllMap");
    if (!data) return;
    for (int slot = 0; slot < PlayerData::kMapSlots; ++slot) {
        data->MapSetUnlocked(slot, false);
        data->MapSetGymStar(slot, 3);
        for (int boss = 0; boss < 3; ++boss)
            data->MapSetBossStar(slot, boss, 0);
    }
}

void MasterPanelControl::ResetAllKivets() {
    PlayerData* data = Progress("ResetAllKivets");
    if (!data) return;
    for (const auto& [cid, record] : data->kivetsDatas) {
        data->VexorSetEnergy(cid, 0);
        data->VexorSetLV(cid, 0);
        data->VexorSetEXP(cid, 0);
        data->VexorSetUnlocked(cid, false, engine::DateTime::Zero());
    }
}

}  // namespace vexor
