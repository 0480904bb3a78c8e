/*
 * Parses the altar boss table and answers lookups by place or by id. FromJson checks the whole
 * document and stores each boss at slot map * 3 + area, whatever its order in the text; Entry uses
 * the same formula, so the two must change together. Lookups by id scan the list.
 * MatchesCharacters is a separate check against the character data, which neither FromJson nor
 * Builtin runs.
 */
#include "game/core/boss_table.h"

#include <nlohmann/json.hpp>
#include <set>

#include "game/core/content_check.h"
#include "game/core/game_data_so.h"

namespace vexor {

namespace embedded {
extern const char* const boss_table_json;
}

namespace {

using content::Fail;

// The range is tested as long long before narrowing to int, so a huge number cannot wrap into
// range. Valid values run from 0 to count - 1.
bool ReadIndex(const nlohmann::json& item, const char* key, int count, int& out) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() >= count)
        return false;
    out = it->get<int>();
    return true;
}

bool ReadText(const nlohmann::json& item, const char* key, std::string& out) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    // Empty text and text of spaces alone are refused; other spaces are kept as they are. The
    // output may be overwritten even when the answer is false.
    return out.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

std::optional<BossTable> BossTable::FromJson(std::string_view json, std::string* error) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    const auto list = doc.is_object() ? doc.find("bosses") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || list == doc.end() || !list->is_array() ||
        list->size() != static_cast<std::size_t>(kMapCount * kAreaCount)) {
        Fail(error, "boss table: must be a JSON object whose \"bosses\" lists nine bosses");
        return std::nullopt;
    }
    BossTable table;
    table.entries_.resize(list->size());
    std::vector<bool> taken(list->size(), false);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        const std::string where = "boss table: entry " + std::to_string(i);
        BossTableEntry entry;
        // Exactly four keys, together with the four reads below, rules out extra or misspelled
        // keys.
        if (!item.is_object() || item.size() != 4) {
            Fail(error, where + " must hold exactly mapIndex, bossArea, cid and name");
            return std::nullopt;
        }
        if (!ReadIndex(item, "mapIndex", kMapCount, entry.mapIndex) ||
            !ReadIndex(item, "bossArea", kAreaCount, entry.bossArea)) {
            Fail(error, where + ": \"mapIndex\" and \"bossArea\" must be 0, 1 or 2");
            return std::nullopt;
        }
        // Length 4 is the bare prefix, with no id after it.
        if (!ReadText(item, "cid", entry.cid) || !entry.cid.starts_with("BOS_") || entry.cid.size() == 4) {
            Fail(error, where + ": \"cid\" must be a BOS_ id");
            return std::nullopt;
        }
        if (!ReadText(item, "name", entry.name)) {
            Fail(error, where + ": \"name\" must be a display name");
            return std::nullopt;
        }
        // Map 1, area 2 gives slot 5. With nine entries and no slot taken twice, each slot is
        // filled by the end of the loop.
        const std::size_t slot = static_cast<std::size_t>(entry.mapIndex * kAreaCount + entry.bossArea);
        if (taken[slot]) {
            Fail(error, where + ": map " + std::to_string(entry.mapIndex) + ", area " + std::to_string(entry.bossArea) +
                            " already has a boss");
            return std::nullopt;
        }
        if (!ids.insert(entry.cid).second) {
            Fail(error, where + ": " + entry.cid + " stands at two altars");
            return std::nullopt;
        }
        taken[slot] = true;
        // Moved last, because the messages above still read the entry.
        table.entries_[slot] = std::move(entry);
    }
    return table;
}

// Parsed on the first call and kept for the rest of the program, so references and views into it
// stay valid. Invalid built-in text throws std::logic_error from ParseBuiltin.
const BossTable& BossTable::Builtin() {
    static const BossTable table = content::ParseBuiltin<BossTable>(embedded::boss_table_json, "boss table");
    return table;
}

int BossTable::GetBosAreaID(std::string_view bossCID) const {
    for (const auto& entry : entries_)
        if (entry.cid == bossCID) return entry.bossArea;
    return -1;
}

const BossTableEntry* BossTable::Entry(int mapIndex, int bossArea) const {
    if (mapIndex < 0 || mapIndex >= kMapCount || bossArea < 0 || bossArea >= kAreaCount) return nullptr;
    return &entries_[static_cast<std::size_t>(mapIndex * kAreaCount + bossArea)];
}

// The view points into the table's own string and is valid only as long as the table is.
std::string_view BossTable::DisplayName(std::string_view bossCID) const {
    for (const auto& entry : entries_)
        if (entry.cid == bossCID) return entry.name;
    return {};
}

bool BossTable::MatchesCharacters(const GameDataSO& data, std::string* error) const {
    for (const auto& entry : entries_) {
        const CharacterData* record = data.Find(entry.cid);
        if (!record) return Fail(error, "boss table: " + entry.cid + " has no character record");
        const CharacterData* named = record;
        // For a scan-only record the name is compared with that of the _A form, which must be a
        // villain; the _B form only has to exist.
        if (record->charType == CharacterTypes::SCAN_ONLY) {
            named = data.Find(entry.cid + "_A");
            if (!named || named->charType != CharacterTypes::VILLAIN || !data.Find(entry.cid + "_B"))
                return Fail(error, "boss table: " + entry.cid + " is a scan record without its two fight forms");
        } else if (record->charType != CharacterTypes::VILLAIN) {
            return Fail(error, "boss table: " + entry.cid + " is not a villain (type 4)");
        }
        if (named->charName != entry.name)
            return Fail(error, "boss table: " + entry.cid + " is called \"" + entry.name +
                                   "\" but its character record says \"" + named->charName + "\"");
    }
    return true;
}

}  // namespace vexor
