/*
 * Holds the player's progress per character and per map. KivetsDatas keeps characters in the order
 * they were added, with an index from id to position. Most PlayerData methods first look their
 * entry up by id or map slot; when that fails, setters change nothing and getters return zero or
 * false. Star, energy and experience values are stored as given, without range checks.
 */
#include "game/progress/player_data.h"

#include "engine/core/log.h"

namespace vexor {

// A known id is refused and its entry stays unchanged. The index is filled first, while
// entries_.size() is still the new entry's position (0 for the first, 1 for the second) and before
// `cid` is moved from.
bool KivetsDatas::Add(std::string cid, PlayerVexorData data) {
    if (index_.count(cid)) return false;
    index_.emplace(cid, entries_.size());
    entries_.emplace_back(std::move(cid), data);
    return true;
}

// Null for an unknown id. Do not keep the pointer across an Add, which grows entries_ and may move
// its elements.
PlayerVexorData* KivetsDatas::Find(std::string_view cid) {
    const auto it = index_.find(std::string(cid));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const PlayerVexorData* KivetsDatas::Find(std::string_view cid) const {
    const auto it = index_.find(std::string(cid));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Find plus an error line naming the calling operation; without a log the miss is silent. The
// caller must still test for null.
const PlayerVexorData* PlayerData::Unguarded(std::string_view cid, const char* operation) const {
    const PlayerVexorData* data = kivetsDatas.Find(cid);
    if (!data && log_) log_->Error(std::string(operation) + ": character " + std::string(cid) + " is not in the list");
    return data;
}

PlayerVexorData* PlayerData::Unguarded(std::string_view cid, const char* operation) {
    // as_const selects the const overload; without it this method would call itself without end.
    // Casting const away is allowed because *this is not const here.
    return const_cast<PlayerVexorData*>(std::as_const(*this).Unguarded(cid, operation));
}

const PlayerMainMapData* PlayerData::Map(int mapID, const char* operation) const {
    // The range is tested before the cast, since a negative slot would become a huge index.
    if (mapID >= 0 && mapID < kMapSlots) return &mainMapData[static_cast<std::size_t>(mapID)];
    if (log_) log_->Error(std::string(operation) + ": map slot " + std::to_string(mapID) + " is outside 0 to 3");
    return nullptr;
}

PlayerMainMapData* PlayerData::Map(int mapID, const char* operation) {
    // Shares the const overload's range test and log line in the same way as Unguarded.
    return const_cast<PlayerMainMapData*>(std::as_const(*this).Map(mapID, operation));
}

int PlayerData::VexorGetEnergy(std::string_view cid) const {
    const auto* d = Unguarded(cid, "VexorGetEnergy");
    return d ? d->energy : 0;
}

void PlayerData::VexorSetEnergy(std::string_view cid, int energy) {
    if (auto* d = Guarded(cid)) d->energy = energy;
}

// Takes one point with no floor: 3 becomes 2, and 0 becomes -1. Checking that a point is left is
// up to the caller.
void PlayerData::VexorReduceEnergy(std::string_view cid) {
    if (auto* d = Guarded(cid)) --d->energy;
}

int PlayerData::VexorGetGymEnergy(std::string_view cid) const {
    const auto* d = Unguarded(cid, "VexorGetGymEnergy");
    return d ? d->gymEnergy : 0;
}

void PlayerData::VexorSeGymEnergy(std::string_view cid, int energy) {
    if (auto* d = Guarded(cid)) d->gymEnergy = energy;
}

void PlayerData::VexorReduceGymEnergy(std::string_view cid) {
    if (auto* d = Guarded(cid)) --d->gymEnergy;
}

void PlayerData::VexorSetLV(std::string_view cid, int lv) {
    if (auto* d = Guarded(cid)) d->lv = lv;
}

void PlayerData::VexorSetEXP(std::string_view cid, int exp) {
    if (auto* d = Guarded(cid)) d->exp = exp;
}

// Changes exp only; a level gained by it must be set through VexorSetLV.
void PlayerData::VexorAddEXP(std::string_view cid, int exp) {
    if (auto* d = Guarded(cid)) d->exp += exp;
}

// Uses Find directly, so an unknown id gives 0 without the error line that VexorGetEnergy would
// log. VexorGetExp does the same.
int PlayerData::VexorGetLV(std::string_view cid) const {
    const auto* d = kivetsDatas.Find(cid);
    return d ? d->lv : 0;
}

int PlayerData::VexorGetExp(std::string_view cid) const {
    const auto* d = kivetsDatas.Find(cid);
    return d ? d->exp : 0;
}

// Unlocking stamps the scan time and gives 3 energy; locking clears both. Unlocking an already
// unlocked character therefore refills its energy and replaces its scan time. Level, experience
// and gym energy are kept.
void PlayerData::VexorSetUnlocked(std::string_view cid, bool state, engine::DateTime now) {
    auto* d = Guarded(cid);
    if (!d) return;
    d->unlocked = state;
    d->last_scan = state ? now : engine::DateTime::Zero();
    d->energy = state ? 3 : 0;
}

// Writes an info line on each call, found or not. An unknown id counts as locked.
bool PlayerData::VexorGetUnlocked(std::string_view cid) const {
    const auto* d = kivetsDatas.Find(cid);
    if (log_) log_->Info("CID " + std::string(cid) + (d ? "Found" : " Not Found"));
    return d && d->unlocked;
}

engine::DateTime PlayerData::VexorGetLastScan(std::string_view cid) const {
    const auto* d = Unguarded(cid, "VexorGetLastScan");
    return d ? d->last_scan : engine::DateTime::Zero();
}

void PlayerData::VexorSetLastScan(std::string_view cid, engine::DateTime time) {
    // Goes through Unguarded rather than Guarded, so an unknown id is logged under this method's
    // name.
    if (auto* d = Unguarded(cid, "VexorSetLastScan")) d->last_scan = time;
}

void PlayerData::MapSetUnlocked(int mapID, bool state) {
    if (auto* m = Map(mapID, "MapSetUnlocked")) m->mapUnlocked = state;
}

// bosID 0 and 1 select the first and second star field, and any other value the third.
// MapGetBossStar uses the same mapping, so a count reads back under the id it was set with; change
// both together.
void PlayerData::MapSetBossStar(int mapID, int bosID, int starCount) {
    auto* m = Map(mapID, "MapSetBossStar");
    if (!m) return;
    if (bosID == 0)
        m->bosBattleStar01 = starCount;
    else if (bosID == 1)
        m->bosBattleStar02 = starCount;
    else
        m->bosBattleStar03 = starCount;
}

int PlayerData::MapGetBossStar(int mapID, int bosID) const {
    const auto* m = Map(mapID, "MapGetBossStar");
    if (!m) return 0;
    return bosID == 0 ? m->bosBattleStar01 : bosID == 1 ? m->bosBattleStar02 : m->bosBattleStar03;
}

void PlayerData::MapSetGymStar(int mapID, int starCount) {
    if (auto* m = Map(mapID, "MapSetGymStar")) m->vexorGymStar = starCount;
}

int PlayerData::MapGetGymStar(int mapID) const {
    const auto* m = Map(mapID, "MapGetGymStar");
    return m ? m->vexorGymStar : 0;
}

void PlayerData::MapSetGymEnergy(int mapID, int energy) {
    if (auto* m = Map(mapID, "MapSetGymEnergy")) m->vexorGymEnergy = energy;
}

// Has no floor, like VexorReduceEnergy.
void PlayerData::MapReduceGymEnergy(int mapID) {
    if (auto* m = Map(mapID, "MapReduceGymEnergy")) --m->vexorGymEnergy;
}

int PlayerData::MapGetGymEnergy(int mapID) const {
    const auto* m = Map(mapID, "MapGetGymEnergy");
    return m ? m->vexorGymEnergy : 0;
}

bool PlayerData::MapGetGymUnlocked(int mapID) const {
    const auto* m = Map(mapID, "MapGetGymUnlocked");
    return m && m->vexorGymUnlocked;
}

// Returns the new state, so false means either that the gym is now locked or that mapID is outside
// the slots.
bool PlayerData::MapSetGymUnlocked(int mapID, bool state) {
    auto* m = Map(mapID, "MapSetGymUnlocked");
    if (!m) return false;
    m->vexorGymEnergy = 3;
    m->vexorGymUnlocked = state;
    return m->vexorGymUnlocked;
}

void PlayerData::MapSetMiniGameStar(int mapID, int starCount) {
    if (auto* m = Map(mapID, "MapSetMiniGameStar")) m->vexorMiniGameStar = starCount;
}

// Despite its name this overload only reads: it returns the stored count, or 0 for a slot out of
// range. The number of arguments alone decides between it and the setter above.
int PlayerData::MapSetMiniGameStar(int mapID) const {
    const auto* m = Map(mapID, "MapSetMiniGameStar");
    return m ? m->vexorMiniGameStar : 0;
}

void PlayerData::MapSetMiniGameEnergy(int mapID, int energy) {
    if (auto* m = Map(mapID, "MapSetMiniGameEnergy")) m->vexorMiniGameEnergy = energy;
}

void PlayerData::MapReduceMiniGameEnergy(int mapID) {
    if (auto* m = Map(mapID, "MapReduceMiniGameEnergy")) --m->vexorMiniGameEnergy;
}

int PlayerData::MapGetMiniGameEnergy(int mapID) const {
    const auto* m = Map(mapID, "MapGetMiniGameEnergy");
    return m ? m->vexorMiniGameEnergy : 0;
}

// Each bool adds 0 or 1, so two unlocked out of three give 2. Counting afresh on each call leaves
// no stored total to keep in step with VexorSetUnlocked.
int PlayerData::GetVexorUnlockedCount() const {
    int count = 0;
    for (const auto& [cid, data] : kivetsDatas)
        count += data.unlocked;
    return count;
}

}  // namespace vexor
