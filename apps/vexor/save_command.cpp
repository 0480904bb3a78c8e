/*
 * Turns a stored player record into readable JSON, and writes a fresh record to disk. A dump reads
 * the file once and uses its bytes twice: the decoder supplies the values, and a separate pass
 * over the same stream supplies the order in which they are printed. One table of names and
 * getters joins the two. Both commands return 0 on success and 1 on failure with the reason on
 * `err`, so `out` carries results alone.
 */
#include "apps/vexor/save_command.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/platform/calendar.h"
#include "engine/platform/file_io.h"
#include "engine/serialization/nrbf_reader.h"
#include "game/progress/character_list.h"
#include "game/progress/save_data.h"

namespace vexor::app {
namespace {

// 4,194,304 bytes (4 MiB), the limit handed to the file reader before anything is decoded.
constexpr std::size_t kMaxSaveBytes = 4 * 1024 * 1024;

template <class T>
nlohmann::ordered_json Array(const std::vector<T>& values) {
    auto out = nlohmann::ordered_json::array();
    // A `std::vector<bool>` may hand out a proxy instead of a bool, so the cast makes a plain T
    // before JSON sees it.
    for (const auto& v : values) out.push_back(static_cast<T>(v));
    return out;
}

using Member = std::pair<const char*, std::function<nlohmann::ordered_json(const SaveData&)>>;

// Each row pairs a printed name with the getter for its value, and the row order is the fallback
// order of a dump. A field without a row here is left out of the output, even when the stream
// names it.
const std::vector<Member>& Members() {
    static const std::vector<Member> members = {
        {"_saveVersion", [](const SaveData& s) { return nlohmann::ordered_json(s._saveVersion); }},
        {"_saveTimeStamp", [](const SaveData& s) { return nlohmann::ordered_json(s._saveTimeStamp); }},
        {"_gID", [](const SaveData& s) { return nlohmann::ordered_json(s._gID); }},
        {"_playerName", [](const SaveData& s) { return nlohmann::ordered_json(s._playerName); }},
        {"_playerEmail", [](const SaveData& s) { return nlohmann::ordered_json(s._playerEmail); }},
        {"_playerAge", [](const SaveData& s) { return nlohmann::ordered_json(s._playerAge); }},
        {"_registerAsContestant", [](const SaveData& s) { return nlohmann::ordered_json(s._registerAsContestant); }},
        {"_kivetsID", [](const SaveData& s) { return Array(s._kivetsID); }},
        {"_vexorEnergy", [](const SaveData& s) { return Array(s._vexorEnergy); }},
        {"_vexorGYM", [](const SaveData& s) { return Array(s._vexorGYM); }},
        {"_vexorLV", [](const SaveData& s) { return Array(s._vexorLV); }},
        {"_vexorEXP", [](const SaveData& s) { return Array(s._vexorEXP); }},
        {"_unlockedKivets", [](const SaveData& s) { return Array(s._unlockedKivets); }},
        {"_sendedKivets", [](const SaveData& s) { return Array(s._sendedKivets); }},
        {"_lastScanned", [](const SaveData& s) { return Array(s._lastScanned); }},
        {"_unlockedMap", [](const SaveData& s) { return Array(s._unlockedMap); }},
        {"_bosBattleStar01", [](const SaveData& s) { return Array(s._bosBattleStar01); }},
        {"_bosBattleStar02", [](const SaveData& s) { return Array(s._bosBattleStar02); }},
        {"_bosBattleStar03", [](const SaveData& s) { return Array(s._bosBattleStar03); }},
        {"_vexorGymStar", [](const SaveData& s) { return Array(s._vexorGymStar); }},
        {"_vexorGymEnergy", [](const SaveData& s) { return Array(s._vexorGymEnergy); }},
        {"_vexorGymUnlocked", [](const SaveData& s) { return Array(s._vexorGymUnlocked); }},
        {"_vexorMiniGameStar", [](const SaveData& s) { return Array(s._vexorMiniGameStar); }},
        {"_vexorMiniGameEnergy", [](const SaveData& s) { return Array(s._vexorMiniGameEnergy); }},
    };
    return members;
}

/// The record's member names in the order the stream lists them (a foreign writer may use another order).
std::vector<std::string> StreamOrder(const std::vector<std::uint8_t>& bytes) {
    // Stays empty when the bytes do not parse or the root is not a class object; the dump then
    // falls back to table order instead of failing.
    std::vector<std::string> names;
    const auto read = engine::nrbf::ReadDocument(bytes);
    if (!read) return names;
    if (const auto* root = read.document->FindAs<engine::nrbf::ClassObject>(read.document->RootId()))
        for (const auto& member : root->members) names.emplace_back(member.name);
    return names;
}

}  // namespace

int RunSaveDump(const std::string& path, std::ostream& out, std::ostream& err) {
    engine::ReadFileError readError;
    const auto bytes = engine::ReadFile(path, kMaxSaveBytes, &readError);
    if (!bytes) {
        err << "vexor save dump: cannot read the save file " << path << ": " << readError.reason << "\n";
        return 1;
    }
    const SaveDataResult decoded = DecodeSaveData(*bytes);
    if (!decoded) {
        err << "vexor save dump: cannot read the save file " << path << ": " << decoded.error << "\n";
        return 1;
    }
    // Leftover bytes are only a warning: the dump goes on and still returns 0.
    if (decoded.trailingBytes > 0)
        err << "vexor save dump: warning: " << decoded.trailingBytes << " bytes after the end record of " << path
            << " are ignored\n";
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Stream names go in first, and `ordered_json` keeps insertion order. A name without a table
    // row is skipped, and a repeated one keeps its first place. For a stream listing `_gID`, an
    // unknown name and `_saveVersion`, this adds `_gID` and `_saveVersion`, and the next loop
    // appends the other 22 rows in table order.
    for (const std::string& name : StreamOrder(*bytes))
        for (const auto& [member, value] : Members())
            if (name == member && !json.contains(name)) json[name] = value(*decoded.record);
    for (const auto& [member, value] : Members())
        if (!json.contains(member)) json[member] = value(*decoded.record);
    out << json.dump(2) << "\n";
    return 0;
}

int RunSaveNew(const std::string& path, bool force, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // `symlink_status` looks at the link itself, so a link whose target is missing still counts as
    // existing and needs `force`.
    const auto type = std::filesystem::symlink_status(path, ec).type();
    if (!force && !ec && type != std::filesystem::file_type::not_found) {
        err << "vexor save new: " << path << " exists; give --force to replace it\n";
        return 1;
    }
    const SaveData record = SaveData::New(CharacterList::Builtin().ids(), engine::Calendar::MachineNow().ToStoredText(),
                                          engine::DateTime::Zero().ToStoredText());
    std::string error;
    if (!engine::WriteFileAtomic(path, EncodeSaveData(record), &error)) {
        err << "vexor save new: cannot write the save file " << path << ": " << error << "\n";
        return 1;
    }
    out << "wrote a new player's record to " << path << "\n";
    return 0;
}

}  // namespace vexor::app
