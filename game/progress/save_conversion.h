#pragma once

#include "game/progress/player_data.h"
#include "game/progress/save_data.h"

namespace engine {
class Log;
}

namespace vexor {

/// The save record of `player`: identity, then per character (in `kivetsDatas` order) energy, gym plays, level,
/// experience, unlocked, sent and last scan (stored text), then the nine fields of each map slot. The time stamp and
/// version are the save manager's to stamp. Logs "processing save".
SaveData ProcessedSaveData(const PlayerData& player, engine::Log* log);

/// The progress held by a save record, characters matched by position to the fixed character order.
/// Version rules: the contestant flag is read from version 2 on, the characters' gym plays from version 4 on
/// (before that they keep the fresh value 3). A record with fewer characters than the order leaves the others
/// fresh, extra elements are ignored (both logged). Date texts are read in our stored form or, as the game's
/// earlier releases wrote them, in a .NET culture's general form (`engine::DateTime::FromCultureText`); any other
/// date text reads as the zero date (logged).
PlayerData PlayerDataFromSave(const SaveData& save, engine::Log* log);

}  // namespace vexor
