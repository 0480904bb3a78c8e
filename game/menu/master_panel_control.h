#pragma once

#include <vector>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
}

namespace vexor {

class PlayerData;

/// The maker's master panel: tab pages chosen by UIBUTTON_TOGGLE_CHANGED (observed while enabled; a page number
/// outside the list is logged and changes nothing) and operations on the player's progress in memory (maker mode
/// never saves it). Without a game master or progress, an operation is logged and does nothing.
class MasterPanelControl : public engine::Component {
public:
    std::vector<engine::GameObject*> panels;

    void ShowPanel(int index);
    void CloseMasterPanel();
    /// Every character unlocked, energy 3, last scan now.
    void UnlockAllKivets();
    /// Energy 3 for every character.
    void RefillAllKivetsEnergy();
    void UnlockAllMap();
    /// Every map's gym unlocked (its gym energy 3).
    void UnlockAllGym();
    /// Every map's gym and mini-game energy 3; every character's gym energy 3.
    void ResetAllMapEnergy();
    /// Every map locked, gym star 3, the three boss stars 0.
    void ResetAllMap();
    /// Every character: energy 0, level 0, experience 0, locked, last scan the zero date; gym energy kept.
    void ResetAllKivets();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnToggleChanged(DvSender sender, const DvPayload& e);
    PlayerData* Progress(const char* operation);
};

}  // namespace vexor
