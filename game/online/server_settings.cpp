/*
 * Turns JSON text into checked server settings. Text given to FromJson, read by Load or compiled
 * in for Builtin takes the same path through ParseSettings, which lays the keys it finds over a
 * copy of the defaults and runs Validate on the merged result. The caller therefore gets a
 * complete set that passed the checks, or one error text, and not a half-applied mixture.
 */
#include "game/online/server_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "game/online/json_fields.h"

namespace vexor::embedded {
extern const char* const server_settings_json;
}

namespace vexor {
namespace {

// The keys a settings text may hold; ParseSettings fails on others, so a misspelt key is reported
// instead of ignored. A new setting needs an entry here and a Read there. "description" is
// accepted but not read.
constexpr const char* kKeys[] = {"description",     "base_url",           "api_key", "connect_timeout_seconds",
                                 "timeout_seconds", "max_response_bytes", "ca_file",
                                 "app_version"};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string lower = Lower(host);
    if (lower == "localhost" || lower == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (lower.rfind("127.", 0) != 0) return false;
    int parts = 0;
    // With <= a trailing dot gives one more round: in "127.0.0.1." the last round starts at the
    // end, finds an empty part and refuses it. Without a further dot, `at` ends one past the size
    // and the loop stops.
    for (std::size_t at = 0; at <= lower.size();) {
        const std::size_t dot = std::min(lower.find('.', at), lower.size());
        const std::string_view part = std::string_view(lower).substr(at, dot - at);
        // Length and digits are tested first, so std::stoi sees one to three digits and cannot
        // throw.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
            std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

bool IsValidApiKey(std::string_view key) {
    return key.size() == 64 &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string ValidateBaseUrl(std::string_view url) {
    const std::string lower = Lower(url);
    const bool https = lower.rfind("https://", 0) == 0;
    if (!https && lower.rfind("http://", 0) != 0) return "the server address must start with https:// or http://";
    // A backslash is refused as well, since some URL parsers read it as a slash and would find
    // another host than the one checked below.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '?' || c == '#' || c == '\\')
            return "the server address holds a space, a control character, a query or a fragment";
    const std::string_view rest = url.substr(https ? 8 : 7);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.find('@') != std::string_view::npos) return "the server address must not hold a user name";
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // Colons inside brackets belong to the address, so "[::1]:8080" gives "[::1]". Without a
        // closing bracket, npos + 1 wraps to 0 and the host becomes empty, which is refused below.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return "the server address has no host";
    if (!url.empty() && url.back() == '/') return "the server address must not end with a slash";
    if (!https && !IsLoopbackHost(host)) return "plain http:// is only allowed for a loopback host; use https://";
    return {};
}

std::string ServerSettings::Validate() const {
    if (std::string bad = ValidateBaseUrl(baseUrl); !bad.empty()) return bad;
    if (!IsValidApiKey(api_key))
        return "api_key must be exactly 64 letters and digits (it has " + std::to_string(api_key.size()) +
               " characters)";
    // The client's own rules judge the timeouts and the size limit, so they are not repeated here.
    if (std::string bad = engine::ValidateHttpSettings(ToHttpSettings()); !bad.empty()) return bad;
    if (appVersion < 0) return "app_version must not be negative";
    // With an error_code, is_regular_file answers false instead of throwing when the path cannot
    // be examined, so that case also ends as an error text.
    std::error_code error;
    if (!caFile.empty() && !std::filesystem::is_regular_file(caFile, error))
        return "the ca_file " + caFile + " is not a readable file";
    return {};
}

engine::HttpSettings ServerSettings::ToHttpSettings() const {
    engine::HttpSettings http;
    http.connectTimeoutSeconds = connectTimeoutSeconds;
    http.totalTimeoutSeconds = timeoutSeconds;
    http.maxResponseBytes = maxResponseBytes;
    http.caFile = caFile;
    return http;
}

namespace {

/// `folder`: where a relative "ca_file" of this text is taken from; empty: as it is.
ParseResult<ServerSettings> ParseSettings(std::string_view json, const ServerSettings& defaults,
                                          const std::filesystem::path& folder) {
    using Result = ParseResult<ServerSettings>;
    JsonFields fields;
    const auto object = fields.ParseObject(json);
    if (!object) return Result::Fail("server settings: " + fields.error());
    for (const auto& [key, value] : object->items()) {
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            return Result::Fail("server settings: unknown key \"" + key + "\"");
    }
    // Works on a copy, so `defaults` stays untouched when a later step fails.
    ServerSettings settings = defaults;
    // Read as a signed number so that a negative value in the text is caught by the test below
    // instead of becoming a huge size. The min keeps a very large default from turning negative in
    // the cast.
    auto maxBytes = static_cast<std::int64_t>(
        std::min<std::size_t>(settings.maxResponseBytes, std::numeric_limits<std::int64_t>::max()));
    std::string caFile;
    fields.Read(*object, "", "base_url", settings.baseUrl);
    fields.Read(*object, "", "api_key", settings.api_key);
    fields.Read(*object, "", "connect_timeout_seconds", settings.connectTimeoutSeconds);
    fields.Read(*object, "", "timeout_seconds", settings.timeoutSeconds);
    fields.Read(*object, "", "max_response_bytes", maxBytes);
    fields.Read(*object, "", "ca_file", caFile);
    fields.Read(*object, "", "app_version", settings.appVersion);
    // One test covers the reads above; it must come before their values are used.
    if (!fields.ok()) return Result::Fail("server settings: " + fields.error());
    if (maxBytes <= 0) return Result::Fail("server settings: max_response_bytes must be positive");
    settings.maxResponseBytes = static_cast<std::size_t>(maxBytes);
    // An absent or null "ca_file" keeps the default's path, while an explicit "" clears it. Only a
    // path from this text is joined to the folder: "ca.pem" in "conf/server.json" becomes
    // "conf/ca.pem".
    if (auto it = object->find("ca_file"); it != object->end() && !it->is_null()) {
        settings.caFile = caFile;
        if (!caFile.empty() && !folder.empty() && std::filesystem::path(caFile).is_relative())
            settings.caFile = (folder / caFile).string();
    }
    if (std::string bad = settings.Validate(); !bad.empty()) return Result::Fail("server settings: " + bad);
    return Result::Ok(std::move(settings));
}

}  // namespace

ParseResult<ServerSettings> ServerSettings::FromJson(std::string_view json, const ServerSettings& defaults) {
    return ParseSettings(json, defaults, {});
}

ParseResult<ServerSettings> ServerSettings::Load(const std::filesystem::path& file, const ServerSettings& defaults) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ParseResult<ServerSettings>::Fail("server settings: cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // For a bare file name the parent path is empty, and a relative "ca_file" then stays as
    // written.
    auto result = ParseSettings(text.str(), defaults, file.parent_path());
    if (!result) return ParseResult<ServerSettings>::Fail(result.error() + " (in " + file.string() + ")");
    return result;
}

const ServerSettings& ServerSettings::Builtin() {
    // Built once from the text compiled into the game; a broken built-in file is a build fault, not player input.
    static const ServerSettings builtin = [] {
        ServerSettings empty;
        // The defaults are passed explicitly: the default argument would call Builtin again while
        // its static is still being initialised.
        auto parsed = FromJson(embedded::server_settings_json, empty);
        if (!parsed) throw std::logic_error("built-in " + parsed.error());
        return parsed.value();
    }();
    return builtin;
}

}  // namespace vexor
