#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// The gym panel of the main menu: gym button i (dance, pump-up, chain reaction) opens once map slot i is
/// unlocked: its normal look, its two lock marks (second and third child) hidden, usable. The buttons post the
/// gym choice 0, 1 or 2 to the main menu.
class SelectGymMasterControll : public engine::Component {
public:
    // Configured: gym buttons in order; each holds a UIButton and a UIImage.
    std::vector<engine::GameObject*> gymButtonImage;

protected:
    void OnEnable() override;
};

}  // namespace vexor
