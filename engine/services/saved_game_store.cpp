/*
 * Keeps saved-game slots as generation-numbered data files, with a metadata file that says which
 * one counts. Open, Read and Commit check the account id and slot name before a path is built from
 * them, then load the metadata through LoadStored. Commit, and Open when a conflicting copy wins,
 * store through WriteVersion; its order of data file, metadata, clean-up keeps the previous
 * version readable until the new one is named. Slot contents are not cached between calls, so the
 * files are the state the methods share.
 */
#include "engine/services/saved_game_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/services/base64_url.h"
#include "engine/services/service_names.h"

namespace engine {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Room for the longest description a commit accepts: 4096 control characters, escaped as six bytes
// each, take 24576 bytes.
constexpr std::size_t kMaxMetadataFileBytes = 64 * 1024;

fs::path MetadataPath(const fs::path& folder, const std::string& name) {
    return folder / (name + ".meta");
}
fs::path ConflictPath(const fs::path& folder, const std::string& name) {
    return folder / (name + ".conflict");
}
fs::path DataPath(const fs::path& folder, const std::string& name, std::uint64_t generation) {
    return folder / (name + "." + std::to_string(generation) + ".data");
}

// Takes an integer such as 120 as well as 120.5. The output is written only on success, so a
// refused field leaves the caller's value alone.
bool ReadPlayedTime(const Json& object, double* out) {
    const auto it = object.find("playedTime");
    if (it == object.end() || !it->is_number()) return false;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0) return false;
    *out = value;
    return true;
}

bool ReadInt64(const Json& object, const char* key, std::int64_t* out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    // A parsed value above the signed maximum is held as unsigned and would come out negative.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) return false;
    *out = it->get<std::int64_t>();
    return true;
}

// A parsed negative number is held as signed, so -1 fails here rather than wrapping to a huge
// generation or size.
bool ReadUInt64(const Json& object, const char* key, std::uint64_t* out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned()) return false;
    *out = it->get<std::uint64_t>();
    return true;
}

// The callers check both names first, so the quoted parts hold just letters, digits, '_' and '-'.
std::string Describe(const std::string& accountId, const std::string& name) {
    return "game services: slot '" + name + "' of account '" + accountId + "'";
}

}  // namespace

const char* ToString(SavedGameStatus status) {
    // There is no default label, so a compiler can warn about a new status without a text; a value
    // outside the enum ends at "Unknown".
    switch (status) {
        case SavedGameStatus::Success:
            return "Success";
        case SavedGameStatus::NotActivated:
            return "NotActivated";
        case SavedGameStatus::SavedGamesOff:
            return "SavedGamesOff";
        case SavedGameStatus::NotSignedIn:
            return "NotSignedIn";
        case SavedGameStatus::InvalidName:
            return "InvalidName";
        case SavedGameStatus::InvalidRequest:
            return "InvalidRequest";
        case SavedGameStatus::StorageError:
            return "StorageError";
        case SavedGameStatus::Cancelled:
            return "Cancelled";
    }
    return "Unknown";
}

SavedGameStore::SavedGameStore(fs::path root, std::size_t maxBytes, Log& log)
    : root_(std::move(root)), maxBytes_(maxBytes), log_(log) {}

// Missing and Broken are kept apart because a missing slot counts as empty, while Open and Read
// fail on a broken one. The output is filled only for Present.
SavedGameStore::Found SavedGameStore::LoadStored(const fs::path& folder, const std::string& name,
                                                 Stored* stored) const {
    const fs::path path = MetadataPath(folder, name);
    ReadFileError error;
    const auto bytes = ReadFile(path, kMaxMetadataFileBytes, &error);
    if (!bytes) {
        if (error.missing) return Found::Missing;
        log_.Error("game services: cannot read " + path.string() + ": " + error.message);
        return Found::Broken;
    }
    const Json root = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    Stored result;
    // The order matters: operator[] on a const object needs the key to exist, so contains comes
    // first. The name test refuses a file recorded for another slot. Generation 0 is refused
    // because WriteVersion numbers from 1, and a size above the limit because Read could not load
    // it.
    const bool ok = root.is_object() && root.contains("name") && root["name"] == name &&
                    ReadPlayedTime(root, &result.metadata.playedTime) && root.contains("description") &&
                    root["description"].is_string() && ReadInt64(root, "lastModified", &result.metadata.lastModified) &&
                    ReadUInt64(root, "generation", &result.generation) && result.generation > 0 &&
                    ReadUInt64(root, "size", &result.size) && result.size <= maxBytes_;
    if (!ok) {
        log_.Error("game services: " + path.string() + " is not valid slot metadata; the slot is left untouched");
        return Found::Broken;
    }
    result.metadata.name = name;
    result.metadata.description = root["description"].get<std::string>();
    *stored = std::move(result);
    return Found::Present;
}

// Failures are warnings here, not errors as in LoadStored, since Open goes on with the current
// copy. The outputs change only for Present.
SavedGameStore::Found SavedGameStore::LoadConflict(const fs::path& folder, const std::string& name,
                                                   SlotMetadata* metadata, std::vector<std::uint8_t>* bytes) const {
    const fs::path path = ConflictPath(folder, name);
    ReadFileError error;
    // Base64 turns 3 bytes into 4 characters; the 8 covers what the division drops, and the last
    // term leaves room for the other fields. With a limit of 100 bytes the data part is 33 * 4 + 8
    // = 140, while 100 bytes encode to 134 characters without padding.
    const auto text = ReadFile(path, maxBytes_ / 3 * 4 + 8 + kMaxMetadataFileBytes, &error);
    if (!text) {
        if (error.missing) return Found::Missing;
        log_.Warning("game services: cannot read the conflicting copy " + path.string() + " (" + error.message +
                     "); it is ignored");
        return Found::Broken;
    }
    const Json root = Json::parse(text->begin(), text->end(), nullptr, false);
    SlotMetadata result;
    result.name = name;
    bool ok = root.is_object() && ReadPlayedTime(root, &result.playedTime) && root.contains("data") &&
              root["data"].is_string();
    if (ok && root.contains("description")) {
        ok = root["description"].is_string() &&
             root["description"].get_ref<const std::string&>().size() <= kMaxSlotDescriptionBytes;
        if (ok) result.description = root["description"].get<std::string>();
    }
    // An absent time leaves 0; one that is present but malformed refuses the whole copy.
    if (ok && root.contains("lastModified")) ok = ReadInt64(root, "lastModified", &result.lastModified);
    std::optional<std::vector<std::uint8_t>> data;
    if (ok) data = Base64UrlDecode(root["data"].get_ref<const std::string&>());
    // The file limit above is looser than the slot limit, so the decoded size is checked as well.
    if (!ok || !data || data->size() > maxBytes_) {
        log_.Warning("game services: the conflicting copy " + path.string() +
                     " is not a valid slot copy; it is "
                     "ignored and left in place");
        return Found::Broken;
    }
    *metadata = std::move(result);
    *bytes = std::move(*data);
    return Found::Present;
}

// Lists the numbers of the data files on disk in directory order, including files the metadata
// does not name. An error, such as a folder that does not exist, ends the loop with what was found
// so far.
std::vector<std::uint64_t> SavedGameStore::DataGenerations(const fs::path& folder, const std::string& name) const {
    std::vector<std::uint64_t> generations;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::string prefix = name + ".";
        const std::string suffix = ".data";
        // For slot 'slot', the file 'slot.data' matches both the prefix 'slot.' and the suffix
        // '.data', which share the dot. Without the length test the digit count below would be 9 -
        // 5 - 5 and wrap around.
        if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix))
            continue;
        const std::string_view digits(file.data() + prefix.size(), file.size() - prefix.size() - suffix.size());
        std::uint64_t generation = 0;
        const auto [end_, err] = std::from_chars(digits.data(), digits.data() + digits.size(), generation);
        // The whole middle part must be a number that fits: '12' counts, '12x' does not.
        if (err == std::errc() && end_ == digits.data() + digits.size()) generations.push_back(generation);
    }
    return generations;
}

// Takes the generation in the stored metadata, or 0 when there is none. With 4 stored and files 4
// and 6 on disk, the new file is 7 and the other two are removed at the end.
bool SavedGameStore::WriteVersion(const fs::path& folder, const SlotMetadata& metadata,
                                  std::span<const std::uint8_t> bytes, std::uint64_t previousGeneration) {
    std::string error;
    if (!EnsureFolder(folder, &error)) {
        log_.Error("game services: cannot create " + folder.string() + ": " + error);
        return false;
    }
    // Data files left by an interrupted commit may carry numbers above the stored one: step past them all.
    auto generations = DataGenerations(folder, metadata.name);
    std::uint64_t generation = previousGeneration;
    for (const auto g : generations)
        generation = std::max(generation, g);
    // Incrementing the largest number would wrap to 0, which LoadStored refuses.
    if (generation == std::numeric_limits<std::uint64_t>::max()) {
        log_.Error("game services: slot '" + metadata.name + "' has no generation number left");
        return false;
    }
    ++generation;

    // The data goes first, under a number above those listed, so the file the metadata still names
    // is not overwritten.
    if (!WriteFileAtomic(DataPath(folder, metadata.name, generation), bytes, &error)) {
        log_.Error("game services: cannot write slot data: " + error);
        std::error_code ec;
        fs::remove(DataPath(folder, metadata.name, generation), ec);
        return false;
    }
    const Json meta = {{"name", metadata.name},
                       {"playedTime", metadata.playedTime},
                       {"description", metadata.description},
                       {"lastModified", metadata.lastModified},
                       {"generation", generation},
                       {"size", static_cast<std::uint64_t>(bytes.size())}};
    const std::string text = meta.dump(2, ' ', false, Json::error_handler_t::replace);
    // The new version takes effect with this write: before it a load follows the old number, after
    // it the new one.
    if (!WriteFileAtomic(MetadataPath(folder, metadata.name), text, &error)) {
        // The metadata still names the previous data file, which is untouched.
        log_.Error("game services: cannot write slot metadata: " + error);
        std::error_code ec;
        fs::remove(DataPath(folder, metadata.name, generation), ec);
        return false;
    }
    // The list was made before the new file was written, so it holds the older ones. A failed
    // removal does not undo the commit, and the next one lists the file again.
    for (const auto old : generations) {
        if (old == generation) continue;
        std::error_code ec;
        // remove also returns false when the file is already gone, which is no error, so the error
        // code decides.
        if (!fs::remove(DataPath(folder, metadata.name, old), ec) && ec)
            log_.Warning("game services: cannot remove an old slot data file: " + ec.message());
    }
    return true;
}

SavedGameStatus SavedGameStore::Open(const std::string& accountId, const std::string& name, SlotMetadata* metadata) {
    if (!IsValidAccountId(accountId)) return SavedGameStatus::InvalidRequest;
    if (!IsValidSlotName(name)) return SavedGameStatus::InvalidName;
    const fs::path folder = root_ / accountId;
    Stored stored;
    const Found current = LoadStored(folder, name, &stored);
    // Stopping before the conflict step keeps a broken slot from being replaced by the other copy.
    if (current == Found::Broken) return SavedGameStatus::StorageError;

    SlotMetadata other;
    std::vector<std::uint8_t> otherBytes;
    if (LoadConflict(folder, name, &other, &otherBytes) == Found::Present) {
        // Against a missing slot the copy wins even with played time 0. Otherwise it must be
        // strictly longer: 120.5 beats 120, but 120 does not.
        const bool otherWins = current == Found::Missing || other.playedTime > stored.metadata.playedTime;
        if (otherWins) {
            // A failed write returns before the removal below, so the conflict file is still there
            // for the next Open.
            if (!WriteVersion(folder, other, otherBytes, current == Found::Present ? stored.generation : 0))
                return SavedGameStatus::StorageError;
            log_.Info(Describe(accountId, name) + ": kept the conflicting copy, which has the longer played time");
            stored.metadata = other;
        } else {
            log_.Info(Describe(accountId, name) + ": kept the current copy, which has the longer played time");
        }
        std::error_code ec;
        // Removed only after the winner is stored. If the process stops in between, the next Open
        // finds equal played times, keeps the current copy and removes the file then.
        fs::remove(ConflictPath(folder, name), ec);
        if (ec) log_.Warning("game services: cannot remove the resolved conflicting copy: " + ec.message());
    } else if (current == Found::Missing) {
        stored.metadata = SlotMetadata{};
    }
    stored.metadata.name = name;
    // The metadata file does not hold the account id, and neither load sets it, so it is filled in
    // here for whichever copy was chosen.
    stored.metadata.accountId = accountId;
    *metadata = std::move(stored.metadata);
    return SavedGameStatus::Success;
}

SavedGameStatus SavedGameStore::Read(const std::string& accountId, const std::string& name,
                                     std::vector<std::uint8_t>* bytes) {
    if (!IsValidAccountId(accountId)) return SavedGameStatus::InvalidRequest;
    if (!IsValidSlotName(name)) return SavedGameStatus::InvalidName;
    const fs::path folder = root_ / accountId;
    Stored stored;
    switch (LoadStored(folder, name, &stored)) {
        case Found::Missing:
            bytes->clear();
            return SavedGameStatus::Success;
        case Found::Broken:
            return SavedGameStatus::StorageError;
        case Found::Present:
            break;
    }
    const fs::path path = DataPath(folder, name, stored.generation);
    ReadFileError error;
    auto data = ReadFile(path, maxBytes_, &error);
    if (!data) {
        log_.Error(Describe(accountId, name) + ": cannot read " + path.string() + ": " + error.message);
        return SavedGameStatus::StorageError;
    }
    // The size was recorded with the metadata, so a truncated or replaced data file of another
    // length is reported instead of being returned as a save.
    if (data->size() != stored.size) {
        log_.Error(Describe(accountId, name) + ": " + path.string() + " holds " + std::to_string(data->size()) +
                   " bytes where " + std::to_string(stored.size) + " were written");
        return SavedGameStatus::StorageError;
    }
    *bytes = std::move(*data);
    return SavedGameStatus::Success;
}

SavedGameStatus SavedGameStore::Commit(const std::string& accountId, const std::string& name, double playedTime,
                                       const std::string& description, std::span<const std::uint8_t> bytes,
                                       std::int64_t now, SlotMetadata* metadata) {
    if (!IsValidAccountId(accountId)) return SavedGameStatus::InvalidRequest;
    if (!IsValidSlotName(name)) return SavedGameStatus::InvalidName;
    // NaN passes the test for negative values, so isfinite is needed. The library would write NaN
    // or infinity as null, which ReadPlayedTime refuses at the next load.
    if (!std::isfinite(playedTime) || playedTime < 0 || description.size() > kMaxSlotDescriptionBytes ||
        bytes.size() > maxBytes_) {
        log_.Error(Describe(accountId, name) +
                   ": commit refused (the played time must be a finite number of "
                   "seconds, not negative; the description at most " +
                   std::to_string(kMaxSlotDescriptionBytes) + " bytes; the data at most " + std::to_string(maxBytes_) +
                   " bytes)");
        return SavedGameStatus::InvalidRequest;
    }
    const fs::path folder = root_ / accountId;
    Stored stored;
    const Found current = LoadStored(folder, name, &stored);
    SlotMetadata next{name, playedTime, description, now, accountId};
    // Without a loaded generation the count starts from 0, and WriteVersion still steps past the
    // data files it finds.
    if (!WriteVersion(folder, next, bytes, current == Found::Present ? stored.generation : 0))
        return SavedGameStatus::StorageError;
    *metadata = std::move(next);
    return SavedGameStatus::Success;
}

}  // namespace engine
