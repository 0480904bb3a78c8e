#pragma once

#include <string>

#include "game/menu/character_list_panel.h"

namespace vexor {

/// The car choice of a race scene, for a robot without a car form of its own: every robot with a car form (kind 1,
/// `charR_SPD` > 0, in table order) in pages of four, all usable, no milk glasses. Choosing (UIBUTTON_SELECTION_CHANGED
/// with an id, observed while enabled) writes `selectedCarCID` and shows that car's turning model.
class SelectCarBehaviour : public CharacterListPanel {
public:
    static constexpr const char* kFirstPick = "VXR_UNIT_B";

    // Configured.
    /// The hill race takes the "_HILL" models, the city race the "_CAR" ones.
    bool isHill = false;

    bool isBuilt = false;

    /// Called by the race flow when the chosen robot has no car form and no car is chosen yet: builds the list
    /// the first time, otherwise opens the curtain.
    void StartPopulateCar();
    /// Chooses the car of robot `cid`.
    void Select(const std::string& cid) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Populate();
    engine::Routine FirstPick();

    bool populating_ = false;
};

}  // namespace vexor
