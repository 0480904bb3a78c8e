#pragma once

#include "engine/platform/date_time.h"

namespace vexor {

/// Progress of one collectible character.
struct PlayerVexorData {
    int energy = 0;     ///< Brivanta Energy, 0 to 3; none left: the character cannot enter the city.
    int gymEnergy = 3;  ///< Counted gym plays left today.
    int lv = 1;         ///< Level 1 to 10.
    int exp = 0;        ///< Experience toward the next level.
    bool unlocked = false;
    bool sended = false;         ///< Carried through saves; nothing sets it.
    engine::DateTime last_scan;  ///< When unlocked or last refilled; the zero date when never.
    bool operator==(const PlayerVexorData&) const = default;
};

}  // namespace vexor
