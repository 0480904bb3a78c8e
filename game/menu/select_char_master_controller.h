#pragma once

#include <array>
#include <string>

#include "game/menu/character_list_panel.h"

namespace vexor {

/// The robot panel of the main menu: every playable robot (kinds 1 and 2, in table order) in pages of four, usable
/// when unlocked or with energy left, with a milk glass of its energy except on the gym path; the chosen robot's
/// name, level and turning pose model. Choosing (UIBUTTON_SELECTION_CHANGED with an id, observed while enabled)
/// writes `selectedCID` and its picture keys into the game master.
class SelectCharMasterController : public CharacterListPanel {
public:
    static constexpr const char* kFirstPick = "VXR_UNIT_B";

    // Configured: milk-glass sprites by energy 0 to 3.
    std::array<std::string, 4> susuSprite{};

    bool isPopulated = false;

    /// Chooses the robot `cid`.
    void Select(const std::string& cid) override;
    /// Milk glasses hidden on the gym path (gym games spend no robot energy), shown otherwise.
    void ApplyMilkGlassRule();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Populate();
    engine::Routine FirstPick();

    bool firstPickDone_ = false;
};

}  // namespace vexor
