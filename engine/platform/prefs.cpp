/*
 * Keeps a typed key-value map as the working copy and mirrors it to a JSON file. Construction
 * fills the map through a load that filters each entry, so the rest of the code can count on
 * finite floats and in-range ints. Getters read just the map, while setters and deletes change it
 * first and then rewrite the file from it. One flag turns that writing off when a bad file cannot
 * be moved away, and another tells whether the latest state reached the disk.
 */
#include "engine/platform/prefs.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/platform/file_io.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr std::string_view kIntSection = "int";
constexpr std::string_view kFloatSection = "float";
constexpr std::string_view kStringSection = "string";

// Expects a JSON integer. Unsigned values are compared as unsigned first, because
// 18446744073709551615 read as a signed 64-bit number would wrap to -1 and pass.
bool FitsInt(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    const auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// Relies on dump() throwing a type_error for malformed UTF-8. Checking keys and texts this way
// before they are stored keeps the dump in Write from throwing.
bool IsValidUtf8(std::string_view text) {
    try {
        (void)json(std::string(text)).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

}  // namespace

Prefs::Prefs(std::filesystem::path file, Log& log, const Calendar& calendar)
    : file_(std::move(file)), log_(log), calendar_(calendar) {
    Load();
}

void Prefs::Load() {
    ReadFileError error;
    const auto bytes = ReadFile(file_, kMaxFileBytes, &error);
    if (!bytes) {
        if (!error.missing) KeepAside(error.message);
        return;
    }
    const json root = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded()) return KeepAside("not valid JSON");
    if (!root.is_object()) return KeepAside("not a JSON object");

    auto drop = [&](const std::string& key, const char* why) {
        log_.Warning("prefs: dropped " + Quoted(key) + " from " + file_.string() + ": " + why);
    };
    for (const std::string_view section : {kIntSection, kFloatSection, kStringSection}) {
        const auto found = root.find(std::string(section));
        if (found == root.end()) continue;
        if (!found->is_object()) {
            log_.Warning("prefs: dropped the section " + Quoted(section) + " of " + file_.string() +
                         ": not a JSON object");
            continue;
        }
        for (const auto& [key, value] : found->items()) {
            // Sections load in the order int, float, string, and the first accepted entry wins. An
            // entry dropped for its type does not claim the key, so a valid one in a later section
            // still loads.
            if (values_.contains(key)) {
                drop(key, "the key is also in an earlier section");
                continue;
            }
            if (section == kIntSection) {
                if (!value.is_number_integer()) {
                    drop(key, "not an integer");
                } else if (!FitsInt(value)) {
                    drop(key, "outside the 32-bit integer range");
                } else {
                    values_.emplace(key, value.get<int>());
                }
            } else if (section == kFloatSection) {
                // NAN only fills in for a non-number, which the next test drops. The range is
                // checked before the cast because narrowing a double such as 1e39 to float is
                // undefined.
                const double number = value.is_number() ? value.get<double>() : NAN;
                if (!value.is_number())
                    drop(key, "not a number");
                else if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
                    drop(key, "outside the float range");
                else
                    values_.emplace(key, static_cast<float>(number));
            } else if (!value.is_string()) {
                drop(key, "not a string");
            } else {
                values_.emplace(key, value.get<std::string>());
            }
        }
    }
    // Dropped sections disappear from the file at the next write, which builds it from the map
    // alone.
    for (const auto& [name, section] : root.items())
        if (name != kIntSection && name != kFloatSection && name != kStringSection)
            log_.Warning("prefs: dropped the unknown section " + Quoted(name) + " of " + file_.string());
}

void Prefs::KeepAside(const std::string& reason) {
    const std::string base = file_.string() + ".unreadable-" + calendar_.Now().Format("yyyyMMdd-HHmmss");
    std::filesystem::path aside = base;
    std::error_code ec;
    // Renaming onto an existing file would replace it, so a free name is sought first: with the
    // base name and "-2" taken, "-3" is used. symlink_status makes a dangling link count as taken
    // too.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(file_, aside, ec);
    // A successful rename clears ec, so an error left by the name search does not count here.
    if (ec) {
        writable_ = false;
        persisted_ = false;
        log_.Error("prefs: cannot use " + file_.string() + " (" + reason + ") and cannot move it aside (" +
                   ec.message() + "): starting with empty prefs that will not be saved over it");
        return;
    }
    log_.Error("prefs: cannot use " + file_.string() + " (" + reason + "); kept it as " + aside.string() +
               " and started with empty prefs");
}

template <class T>
const T* Prefs::Find(std::string_view key) const {
    const auto found = values_.find(key);
    // Null covers both an absent key and a value of another type. The pointer leads into the map
    // and holds until that entry is changed or erased.
    return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; the library would write null, which the next load would drop.
    if (!std::isfinite(value)) {
        log_.Warning("prefs: refused " + Quoted(key) + ": a float must be finite");
        return;
    }
    Set(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        log_.Warning("prefs: refused " + Quoted(key) + ": the text is not valid UTF-8");
        return;
    }
    Set(key, std::string(value));
}

void Prefs::Set(std::string_view key, Value value) {
    if (!IsValidUtf8(key)) {
        log_.Warning("prefs: refused a key that is not valid UTF-8");
        return;
    }
    const auto found = values_.find(key);
    // The comparison includes the type: int 1 over a stored float 1.0 is a change, and the key
    // moves to the other section.
    if (found != values_.end() && found->second == value) return;
    if (found != values_.end())
        found->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
    Write();
}

void Prefs::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    Write();
}

void Prefs::DeleteAll() {
    values_.clear();
    Write();
}

void Prefs::Write() {
    // Cleared up front so that both early returns below leave it false.
    persisted_ = false;
    if (!writable_) return;
    json root = {{kIntSection, json::object()}, {kFloatSection, json::object()}, {kStringSection, json::object()}};
    // A float widens to double exactly, so it survives the round trip: 0.1f is written as
    // 0.10000000149011612 and narrows back to the same float.
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            root[kIntSection][key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            root[kFloatSection][key] = *f;
        else
            root[kStringSection][key] = std::get<std::string>(value);
    }
    std::string error;
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    if (!EnsureFolder(folder, &error) || !WriteFileAtomic(file_, root.dump(2) + "\n", &error)) {
        log_.Error("prefs: cannot save " + file_.string() + ": " + error + "; the change is kept in memory");
        return;
    }
    persisted_ = true;
}

}  // namespace engine
