#pragma once

namespace vexor {

/// What a pickup gives: the payload of GAMEMANAGER_ITEM_REGISTER and GAMEMANAGER_ITEM_PICKUP.
enum class PickupItemType {
    SUSU_UHT_115 = 0,
    SUSU_UHT_190 = 1,
    SUSU_BOTOL = 2,
    REPAIR_KIT = 3,
    SAPI = 4,
    POWERUP_ATK = 5,
    POWERUP_DEF = 6,
};

}  // namespace vexor
