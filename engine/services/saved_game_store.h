#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/services/slot_metadata.h"

namespace engine {

class Log;

/// Longest slot description a commit accepts, in bytes.
inline constexpr std::size_t kMaxSlotDescriptionBytes = 4096;

/// The saved-game slots of every account, as files under one folder; synchronous, main thread only.
///
/// Layout, under `<root>/<account id>/` (ids and slot names are plain names, so no path leaves that folder):
/// - `<slot>.meta`: JSON {"name", "playedTime", "description", "lastModified", "generation", "size"};
/// - `<slot>.<generation>.data`: the bytes of that commit.
/// A commit writes a new data file, then replaces the metadata file that names it, then removes older data files;
/// each write is atomic, so whatever the moment of a crash, the metadata names a complete data file of the same
/// commit and the slot holds either the old or the new version whole.
///
/// A second version of a slot (another device's copy that raced with a commit) is the file `<slot>.conflict`, JSON
/// {"playedTime": seconds, "description": text, "lastModified": Unix seconds, "data": base64url bytes}
/// ("description" and "lastModified" may be left out). Opening the slot resolves it: the copy with the longer
/// played time becomes the slot (the current one on a tie) and the conflict file goes. A conflict file that cannot
/// be read is logged and left in place, and the slot opens as it is.
class SavedGameStore {
public:
    /// `maxBytes` bounds the data of one slot.
    SavedGameStore(std::filesystem::path root, std::size_t maxBytes, Log& log);

    /// The slot's metadata; a slot never written opens with empty metadata (played time 0), and nothing is created.
    SavedGameStatus Open(const std::string& accountId, const std::string& name, SlotMetadata* metadata);
    /// The bytes last committed; none for a slot never written.
    SavedGameStatus Read(const std::string& accountId, const std::string& name, std::vector<std::uint8_t>* bytes);
    /// Replaces the slot. `playedTime` must be finite and not negative, `description` at most
    /// `kMaxSlotDescriptionBytes`, `bytes` at most `maxBytes`; otherwise `InvalidRequest` and nothing changes.
    SavedGameStatus Commit(const std::string& accountId, const std::string& name, double playedTime,
                           const std::string& description, std::span<const std::uint8_t> bytes, std::int64_t now,
                           SlotMetadata* metadata);

    const std::filesystem::path& Root() const { return root_; }
    std::size_t MaxBytes() const { return maxBytes_; }

private:
    struct Stored {
        SlotMetadata metadata;
        std::uint64_t generation = 0;
        std::uint64_t size = 0;
    };
    enum class Found { Missing, Present, Broken };

    Found LoadStored(const std::filesystem::path& folder, const std::string& name, Stored* stored) const;
    Found LoadConflict(const std::filesystem::path& folder, const std::string& name, SlotMetadata* metadata,
                       std::vector<std::uint8_t>* bytes) const;
    bool WriteVersion(const std::filesystem::path& folder, const SlotMetadata& metadata,
                      std::span<const std::uint8_t> bytes, std::uint64_t previousGeneration);
    std::vector<std::uint64_t> DataGenerations(const std::filesystem::path& folder, const std::string& name) const;

    std::filesystem::path root_;
    std::size_t maxBytes_;
    Log& log_;
};

}  // namespace engine
