#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/date_time.h"

namespace vexor::server {

/// The nightly pause of the competition: from `fromMinute` (inclusive) to `untilMinute` (exclusive), minutes after
/// local midnight. A window whose start is later than its end runs over midnight; equal ends mean no pause at all.
struct NightClosing {
    int fromMinute = 22 * 60;
    int untilMinute = 6 * 60;

    bool Contains(engine::DateTime localNow) const;
};

/// Everything the server is configured with. The two secrets are credentials: never log them.
struct ServerSettings {
    /// The key of the progress reports: exactly 64 letters and digits, the value the game build carries.
    std::string apiKey;
    /// The secret the game services sign their ID tokens with.
    std::string idTokenSecret;
    /// The newest app version, served as "/version.txt".
    int appVersion = 1;
    NightClosing nightClosing;
    /// The game data file whose character records give the Kivet scan values; empty: no values (every well-formed
    /// Kivet is taken and worth 0).
    std::filesystem::path gameDataFile;
    /// Largest request body; a larger one is answered 413.
    std::size_t maxRequestBytes = 16 * 1024;
    /// Threads answering requests: a request holds one while it reads the database; writes are queued and hold
    /// none, and a connection between requests holds none either.
    int workerThreads = 8;
};

inline constexpr std::size_t kApiKeyLength = 64;
inline constexpr std::size_t kMinIdTokenSecretLength = 16;

bool IsValidApiKey(std::string_view key);

/// The outcome of reading settings: the settings, or the one reason they were refused; `notes` says which
/// defaults stood in (without any secret's value).
struct SettingsLoad {
    std::optional<ServerSettings> settings;
    std::string error;
    std::vector<std::string> notes;
    /// Whether the secrets came from the settings (not made for this run).
    bool apiKeyGiven = false;
    bool idTokenSecretGiven = false;
};

/// Reads a settings file (a JSON object; every member optional):
///   "api_key"            64 letters and digits
///   "id_token_secret"    at least 16 characters
///   "app_version"        integer >= 0, default 1
///   "night_closing"      {"from": "HH:mm", "until": "HH:mm"}, default 22:00 to 06:00
///   "game_data_file"     path, relative to the settings file's folder
///   "max_request_bytes"  1024 to 16777216, default 16384
///   "worker_threads"     1 to 256, default 8
/// An unknown member, a wrong type or a value out of range refuses the whole file. A missing secret is replaced by
/// a fresh random one for this run (so nothing is open with a known key), and a note says so. A missing
/// "game_data_file" defaults to `defaultGameData` when that file exists.
SettingsLoad ParseServerSettings(std::string_view json, const std::filesystem::path& settingsFolder,
                                 const std::filesystem::path& defaultGameData);
/// The same from a file; with no file at all, every default.
SettingsLoad LoadServerSettings(const std::optional<std::filesystem::path>& file,
                                const std::filesystem::path& defaultGameData);

}  // namespace vexor::server
