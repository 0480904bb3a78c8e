#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/log.h"
#include "engine/platform/calendar.h"

namespace engine {

/// The app's key-value preferences: int, float and string values by key, one value per key.
///
/// Persistence: one JSON file, `{"int": {...}, "float": {...}, "string": {...}}`, rewritten whole through
/// `WriteFileAtomic` on every change (its folder is created when missing), so the file always holds either the
/// previous or the new set. A write that fails is logged as an error; the value stays in memory and goes to disk
/// with the next successful write.
///
/// Loading, in the constructor:
/// - a missing file is an empty store;
/// - a file that cannot be read, is larger than `kMaxFileBytes`, or is not a JSON object is renamed to
///   `<name>.unreadable-<yyyyMMdd-HHmmss>` (calendar time; "-2", "-3" ... when taken), logged as an error, and the
///   store starts empty. If it cannot be renamed, it is left in place and this store never writes over it;
/// - an entry of the wrong JSON type (a text in "int", an int outside the 32-bit range, a float out of range),
///   an unknown section or a key already seen in another section is dropped with a warning.
///
/// Reading a key with the wrong getter answers the default. Keys and strings must be valid UTF-8, and floats
/// finite: a set that breaks this is refused with a warning. Main thread only.
class Prefs {
public:
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    /// Loads `file`. `log` and `calendar` must outlive the store.
    Prefs(std::filesystem::path file, Log& log, const Calendar& calendar);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& File() const { return file_; }
    /// False while some change has not reached the disk (the last write failed, or writing is off because an
    /// unreadable file could not be kept aside).
    bool Persisted() const { return persisted_; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void KeepAside(const std::string& reason);
    void Set(std::string_view key, Value value);
    void Write();
    template <class T>
    const T* Find(std::string_view key) const;

    std::filesystem::path file_;
    Log& log_;
    const Calendar& calendar_;
    std::map<std::string, Value, std::less<>> values_;
    bool writable_ = true;
    bool persisted_ = true;
};

}  // namespace engine
