#pragma once

namespace vexor {

/// Which main-menu panel opens when the player comes back to the menu.
enum class MenuPanelTypes {
    MAIN = 0,
    SELECT_MAP = 1,
    SELECT_POWERUP = 2,
    SELECT_CHARACTER = 3,
    KIVETS_DECK = 4,
    VEXOR_GYM = 5,
    LEADER_BOARD = 6,
    OPTIONS = 7,
};

/// The city map chosen in the menu.
enum class CoreGameMapType { NONE = 0, CITY = 1, VILLAGE = 2, DESERT = 3, FINAL = 4 };

}  // namespace vexor
