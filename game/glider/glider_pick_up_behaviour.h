#pragma once

#include <cstdint>

#include "game/glider/floating_pickup.h"

namespace vexor {

/// An item of the glider course: picked, it posts VEXORGLIDER_PICKUP_ITEM with `itemID`.
class GliderPickUpBehaviour : public FloatingPickup {
public:
    // Configured.
    std::int32_t itemID = 0;

protected:
    void OnPicked() override;
};

}  // namespace vexor
