/*
 * Turns the game data's character records into a sorted map from id to scan value, and answers
 * lookups from it. Load reads the file and passes its bytes to Parse, which stops at the first bad
 * record and returns no partial map. Both lookups of a value go through Record, so they agree on
 * which ids are known. Fingerprint condenses the whole map into a short text.
 */
#include "server/kivet_values.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/platform/file_io.h"

namespace vexor::server {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxGameDataBytes = 64 * 1024 * 1024;

std::optional<KivetValues> Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<KivetValues> KivetValues::Parse(std::string_view json, std::string* error) {
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an object
    // and so fails the next test.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!root.is_object()) return Fail(error, "the game data is not a JSON object");
    const auto records = root.find("characterDatas");
    if (records == root.end() || !records->is_array()) return Fail(error, "the game data has no characterDatas array");

    KivetValues values;
    for (std::size_t i = 0; i < records->size(); ++i) {
        const Json& record = (*records)[i];
        const std::string where = "characterDatas[" + std::to_string(i) + "]";
        if (!record.is_object()) return Fail(error, where + " is not an object");
        const auto cid = record.find("charCID");
        if (cid == record.end() || !cid->is_string() || cid->get_ref<const std::string&>().empty())
            return Fail(error, where + " has no charCID");
        std::int64_t value = 0;
        if (const auto scan = record.find("charScanVal"); scan != record.end()) {
            // Large unsigned values are refused before the signed reads, which could not hold one
            // above INT64_MAX. A number written as 5.0 is a float to the parser and is refused
            // too.
            if (!scan->is_number_integer() || (scan->is_number_unsigned() && scan->get<std::uint64_t>() > INT32_MAX) ||
                scan->get<std::int64_t>() < 0 || scan->get<std::int64_t>() > INT32_MAX)
                return Fail(error, where + " has a charScanVal that is not a whole number from 0 to 2147483647");
            value = scan->get<std::int64_t>();
        }
        if (!values.values_.emplace(cid->get<std::string>(), value).second)
            return Fail(error, where + " repeats the charCID " + cid->get<std::string>());
    }
    return values;
}

std::optional<KivetValues> KivetValues::Load(const std::filesystem::path& file, std::string* error) {
    engine::ReadFileError readError;
    const auto bytes = engine::ReadFile(file, kMaxGameDataBytes, &readError);
    if (!bytes) return Fail(error, "cannot read the game data " + file.string() + ": " + readError.message);
    // The view borrows from `bytes`, which outlives the call; the map keeps its own copies of the
    // ids.
    auto values = Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    if (!values && error) *error = file.string() + ": " + *error;
    return values;
}

// An exact id wins; otherwise "X" falls back to the record "X_A". The pointer leads into the map,
// so it must not outlive this object.
const std::int64_t* KivetValues::Record(std::string_view cid) const {
    if (const auto it = values_.find(cid); it != values_.end()) return &it->second;
    const std::string firstForm = std::string(cid) + "_A";
    if (const auto it = values_.find(firstForm); it != values_.end()) return &it->second;
    return nullptr;
}

std::int64_t KivetValues::ValueOf(std::string_view cid) const {
    const std::int64_t* value = Record(cid);
    return value ? *value : 0;
}

std::string KivetValues::Fingerprint() const {
    // FNV-1a over every record, each id ended by a NUL so that no two sets run together alike.
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    // The map iterates in id order, so reordering the records in the file leaves the result
    // unchanged.
    for (const auto& [cid, value] : values_) {
        add(cid);
        // The explicit length keeps the NUL, which a plain C string would drop as its terminator.
        add(std::string_view("\0", 1));
        add(std::to_string(value));
        add(";");
    }
    char text[24];
    // The remainder caps the count at six digits: 6 + 1 colon + 16 hex digits + the final NUL fill
    // the 24 bytes exactly.
    std::snprintf(text, sizeof text, "%zu:%016llx", values_.size() % 1000000, static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace vexor::server
