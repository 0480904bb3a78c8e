/*
 * Turns a JSON settings text into a complete set of server settings or a single error. Loading
 * reads the file, or stands in an empty object when there is none, and hands the text to the
 * parser, which checks each key, then fills in what was left out. Missing secrets are replaced by
 * random ones and reported as notes, so an absent key is no error while a malformed one refuses
 * everything. The night closing works on minutes after midnight, the form the parser stores.
 */
#include "server/server_settings.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/platform/file_io.h"
#include "server/secret_tokens.h"

namespace vexor::server {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

/// "HH:mm" as minutes after midnight.
std::optional<int> ParseTimeOfDay(const std::string& text) {
    // The length check makes the fixed positions below valid: "7:30" is refused, while "07:30"
    // gives 7 * 60 + 30 = 450.
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (const int i : {0, 1, 3, 4})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    // "24:00" is refused, so midnight can only be written "00:00", which gives 0.
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<std::int64_t> IntegerIn(const Json& value, std::int64_t min, std::int64_t max) {
    if (!value.is_number_integer()) return std::nullopt;
    // An unsigned value above the signed range would turn negative in the conversion below, so it
    // is compared unsigned first. This relies on `max` not being negative.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) return std::nullopt;
    const auto n = value.get<std::int64_t>();
    if (n < min || n > max) return std::nullopt;
    return n;
}

// Leaves `settings` unset, which is how callers tell a refusal from a load.
SettingsLoad Refused(std::string error) {
    SettingsLoad load;
    load.error = std::move(error);
    return load;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool NightClosing::Contains(engine::DateTime localNow) const {
    const int minute = localNow.Hour() * 60 + localNow.Minute();
    // Equal times mean no closing at all, not a closing of the whole day.
    if (fromMinute == untilMinute) return false;
    if (fromMinute < untilMinute) return minute >= fromMinute && minute < untilMinute;
    // The period runs over midnight. From 22:00 (1320) until 06:00 (360), 23:00 (1380) passes the
    // first test, 05:00 (300) the second, and 12:00 (720) neither; the end minute itself is open
    // again.
    return minute >= fromMinute || minute < untilMinute;
}

bool IsValidApiKey(std::string_view key) {
    // std::isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    return key.size() == kApiKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

SettingsLoad ParseServerSettings(std::string_view json, const std::filesystem::path& settingsFolder,
                                 const std::filesystem::path& defaultGameData) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so meets the same refusal as a list or a number.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!root.is_object()) return Refused("the settings are not a JSON object");

    ServerSettings settings;
    SettingsLoad load;
    bool gameDataGiven = false;
    for (const auto& [key, value] : root.items()) {
        if (key == "api_key") {
            if (!value.is_string() || !IsValidApiKey(value.get_ref<const std::string&>()))
                return Refused("api_key must be 64 letters and digits");
            settings.apiKey = value.get<std::string>();
        } else if (key == "id_token_secret") {
            if (!value.is_string() || value.get_ref<const std::string&>().size() < kMinIdTokenSecretLength)
                return Refused("id_token_secret must be a text of at least 16 characters");
            settings.idTokenSecret = value.get<std::string>();
        } else if (key == "app_version") {
            const auto n = IntegerIn(value, 0, std::numeric_limits<int>::max());
            if (!n) return Refused("app_version must be a whole number of 0 or more");
            settings.appVersion = static_cast<int>(*n);
        } else if (key == "night_closing") {
            // Exactly two members with both names present leaves no room for a misspelt extra one.
            if (!value.is_object() || value.size() != 2 || !value.contains("from") || !value.contains("until"))
                return Refused("night_closing must be {\"from\": \"HH:mm\", \"until\": \"HH:mm\"}");
            const auto& from = value["from"];
            const auto& until = value["until"];
            const auto fromMinute = from.is_string() ? ParseTimeOfDay(from.get<std::string>()) : std::nullopt;
            const auto untilMinute = until.is_string() ? ParseTimeOfDay(until.get<std::string>()) : std::nullopt;
            if (!fromMinute || !untilMinute) return Refused("night_closing times must be \"HH:mm\"");
            settings.nightClosing = {*fromMinute, *untilMinute};
        } else if (key == "game_data_file") {
            if (!value.is_string() || value.get_ref<const std::string&>().empty())
                return Refused("game_data_file must be a path");
            const std::filesystem::path path = value.get<std::string>();
            // A relative path counts from the settings folder, not from the working directory of
            // the process.
            settings.gameDataFile = path.is_absolute() ? path : settingsFolder / path;
            // Set even though the file's existence is not checked here, so a given path is never
            // replaced by the default.
            gameDataGiven = true;
        } else if (key == "max_request_bytes") {
            const auto n = IntegerIn(value, 1024, 16 * 1024 * 1024);
            if (!n) return Refused("max_request_bytes must be between 1024 and 16777216");
            settings.maxRequestBytes = static_cast<std::size_t>(*n);
        } else if (key == "worker_threads") {
            const auto n = IntegerIn(value, 1, 256);
            if (!n) return Refused("worker_threads must be between 1 and 256");
            settings.workerThreads = static_cast<int>(*n);
        } else {
            // One unknown key refuses the whole load, so a typing error cannot pass silently as a
            // missing setting.
            return Refused("unknown setting \"" + key + "\"");
        }
    }

    // Both flags must be taken before the random secrets are filled in below; afterwards neither
    // text is empty and both would read as given.
    load.apiKeyGiven = !settings.apiKey.empty();
    load.idTokenSecretGiven = !settings.idTokenSecret.empty();
    if (settings.apiKey.empty()) {
        settings.apiKey = NewAlphanumericSecret(kApiKeyLength);
        load.notes.push_back(
            "no api_key set: a random key is in use, so progress reports are refused; set \"api_key\" (the key the "
            "game build sends) in the --settings file");
    }
    if (settings.idTokenSecret.empty()) {
        // 32 random bytes become 64 hex characters.
        settings.idTokenSecret = NewHexSecret(32);
        load.notes.push_back(
            "no id_token_secret set: a random secret is in use, so competition entries are refused; set "
            "\"id_token_secret\" (the game services' signing secret) in the --settings file");
    }
    if (!gameDataGiven) {
        // The default is taken only when it exists as a regular file; otherwise the path keeps its
        // initial value and a note tells the consequence.
        if (!defaultGameData.empty() && FileExists(defaultGameData)) {
            settings.gameDataFile = defaultGameData;
        } else {
            load.notes.push_back(
                "no game data file: every well-formed Kivet is taken and worth 0; set \"game_data_file\" in the "
                "--settings file");
        }
    }
    // The settings are handed over only here, after every check, so a refusal never carries
    // half-read values.
    load.settings = std::move(settings);
    return load;
}

SettingsLoad LoadServerSettings(const std::optional<std::filesystem::path>& file,
                                const std::filesystem::path& defaultGameData) {
    // The empty object takes the same way as a file, so the random secrets, notes and default game
    // data apply here too.
    if (!file) return ParseServerSettings("{}", {}, defaultGameData);
    engine::ReadFileError error;
    const auto bytes = engine::ReadFile(*file, kMaxSettingsBytes, &error);
    if (!bytes) return Refused("cannot read the settings " + file->string() + ": " + error.message);
    const std::string text(bytes->begin(), bytes->end());
    SettingsLoad load = ParseServerSettings(text, file->parent_path(), defaultGameData);
    // The parser knows no file name, so its error gets the path in front here.
    if (!load.settings) load.error = file->string() + ": " + load.error;
    return load;
}

}  // namespace vexor::server
