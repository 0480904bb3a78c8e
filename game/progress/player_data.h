#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/date_time.h"
#include "game/progress/player_main_map_data.h"
#include "game/progress/player_vexor_data.h"

namespace engine {
class Log;
}

namespace vexor {

/// Per-character progress, enumerated in the order the characters were inserted (the fixed character order).
class KivetsDatas {
public:
    using Entry = std::pair<std::string, PlayerVexorData>;
    /// Adds a character at the end; an id already present is left as it is and answers false.
    bool Add(std::string cid, PlayerVexorData data = {});
    PlayerVexorData* Find(std::string_view cid);
    const PlayerVexorData* Find(std::string_view cid) const;
    bool Contains(std::string_view cid) const { return Find(cid) != nullptr; }
    std::size_t size() const { return entries_.size(); }
    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    Entry& operator[](std::size_t i) { return entries_[i]; }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

/// The player's whole progress in memory.
///
/// Operations on a character id that is not in `kivetsDatas` do nothing and answer 0, false or the zero date.
/// Those the game treats as guarded do so silently; the others log an error first, since their callers only ever
/// pass ids of the fixed list (so such a call is a content or programming fault). A map index outside 0 to 3 is
/// logged and ignored the same way.
class PlayerData {
public:
    static constexpr int kMapSlots = 4;

    engine::DateTime saveTimeStamp;
    int saveVersion = 0;
    std::string gID;
    std::string playerName;
    std::string playerEmail;
    int playerAge = -1;
    bool registerAsContestant = false;
    KivetsDatas kivetsDatas;
    std::array<PlayerMainMapData, kMapSlots> mainMapData{};

    /// Where the development lines of these operations go (none: they are dropped).
    void SetLog(engine::Log* log) { log_ = log; }

    int VexorGetEnergy(std::string_view cid) const;
    void VexorSetEnergy(std::string_view cid, int energy);
    /// No lower clamp: callers check for energy left first.
    void VexorReduceEnergy(std::string_view cid);
    int VexorGetGymEnergy(std::string_view cid) const;
    void VexorSeGymEnergy(std::string_view cid, int energy);
    void VexorReduceGymEnergy(std::string_view cid);
    void VexorSetLV(std::string_view cid, int lv);
    void VexorSetEXP(std::string_view cid, int exp);
    void VexorAddEXP(std::string_view cid, int exp);
    int VexorGetLV(std::string_view cid) const;
    int VexorGetExp(std::string_view cid) const;
    /// True: last scan := `now`, energy := 3. False: last scan := the zero date, energy := 0.
    void VexorSetUnlocked(std::string_view cid, bool state, engine::DateTime now);
    /// Logs "CID <id>Found" or "CID <id> Not Found".
    bool VexorGetUnlocked(std::string_view cid) const;
    engine::DateTime VexorGetLastScan(std::string_view cid) const;
    void VexorSetLastScan(std::string_view cid, engine::DateTime time);

    void MapSetUnlocked(int mapID, bool state);
    /// `bosID` 0 and 1 set the first and second boss star; any other value sets the third.
    void MapSetBossStar(int mapID, int bosID, int starCount);
    /// The star of boss slot `bosID` (as `MapSetBossStar` picks it); 0 for a map outside the record.
    int MapGetBossStar(int mapID, int bosID) const;
    void MapSetGymStar(int mapID, int starCount);
    int MapGetGymStar(int mapID) const;
    void MapSetGymEnergy(int mapID, int energy);
    void MapReduceGymEnergy(int mapID);
    int MapGetGymEnergy(int mapID) const;
    bool MapGetGymUnlocked(int mapID) const;
    /// Gym energy := 3 and gym unlocked := `state`; answers the new unlocked flag.
    bool MapSetGymUnlocked(int mapID, bool state);
    void MapSetMiniGameStar(int mapID, int starCount);
    /// The one-argument form reads the mini-game star.
    int MapSetMiniGameStar(int mapID) const;
    void MapSetMiniGameEnergy(int mapID, int energy);
    void MapReduceMiniGameEnergy(int mapID);
    int MapGetMiniGameEnergy(int mapID) const;

    int GetVexorUnlockedCount() const;

private:
    PlayerVexorData* Guarded(std::string_view cid) { return kivetsDatas.Find(cid); }
    const PlayerVexorData* Unguarded(std::string_view cid, const char* operation) const;
    PlayerVexorData* Unguarded(std::string_view cid, const char* operation);
    PlayerMainMapData* Map(int mapID, const char* operation);
    const PlayerMainMapData* Map(int mapID, const char* operation) const;

    engine::Log* log_ = nullptr;
};

}  // namespace vexor
