#pragma once

#include <cstdint>

#include "game/glider/floating_pickup.h"

namespace vexor {

/// A milk pack of the hill race: picked, it posts GAMEMANAGER_ITEM_PICKUP with its calories (`itemID` 1: 80,
/// 2: 120, 3: 140; any other id posts nothing).
class PickItem : public FloatingPickup {
public:
    // Configured.
    std::int32_t itemID = 1;

protected:
    void OnPicked() override;
};

}  // namespace vexor
