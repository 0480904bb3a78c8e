#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexor::server {

/// The scan value of each Kivet, read from the game data's character records. Immutable once read, so any number
/// of workers may ask at once.
class KivetValues {
public:
    /// No records: every well-formed Kivet is taken and worth 0.
    KivetValues() = default;

    /// Reads the game data JSON: an object whose "characterDatas" array holds records with a "charCID" text and
    /// an optional "charScanVal" whole number >= 0 (0 when absent). Nothing, with the reason in `error`, for
    /// anything else or a character id given twice.
    static std::optional<KivetValues> Parse(std::string_view json, std::string* error);
    static std::optional<KivetValues> Load(const std::filesystem::path& file, std::string* error);

    /// True when the game data is known; then only its characters are Kivets.
    bool HasRecords() const { return !values_.empty(); }
    /// Whether `cid` can be registered as a scanned Kivet.
    bool IsKivet(std::string_view cid) const { return !HasRecords() || Record(cid) != nullptr; }
    /// What a scan of `cid` is worth. A villain scanned as one Kivet but fought in forms ("_A", "_B") has no record
    /// of its own and is worth what its first form's record says.
    std::int64_t ValueOf(std::string_view cid) const;
    /// A short text that changes whenever any record does (for telling whether totals computed from an earlier
    /// set of values still hold).
    std::string Fingerprint() const;

private:
    const std::int64_t* Record(std::string_view cid) const;

    std::map<std::string, std::int64_t, std::less<>> values_;
};

}  // namespace vexor::server
