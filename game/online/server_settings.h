#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/web/http_client.h"
#include "game/online/parse_result.h"

namespace vexor {

/// How the game reaches the promoter's server.
///
/// The defaults come from the settings built into the game (`content/data/server_settings.json`, for the
/// reference server on this machine); a settings file overrides any of its keys. The key is a credential: it is
/// never logged, and no error text ever holds its value.
struct ServerSettings {
    /// Scheme, host, optional port and path prefix, without a trailing slash: "https://promo.example" + "/API".
    std::string baseUrl;
    /// The fixed key sent with the progress summary: exactly 64 letters and digits.
    std::string api_key;
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 20;
    std::size_t maxResponseBytes = 1024 * 1024;
    /// This build's version, compared with the server's version file and sent with registrations and log-ins.
    int appVersion = 1;
    /// PEM file of the authorities that sign the server's certificate; empty: the system's store.
    std::string caFile;

    /// The built-in settings.
    static const ServerSettings& Builtin();
    /// The settings of a JSON object text over `defaults`: keys "base_url", "api_key", "connect_timeout_seconds",
    /// "timeout_seconds", "max_response_bytes", "ca_file", "app_version" (and a free "description"). An unknown key, a value of
    /// the wrong type, or a result that `Validate` refuses fails the whole text.
    static ParseResult<ServerSettings> FromJson(std::string_view json, const ServerSettings& defaults = Builtin());
    /// The same from a file; a relative "ca_file" is taken from the file's folder.
    static ParseResult<ServerSettings> Load(const std::filesystem::path& file,
                                            const ServerSettings& defaults = Builtin());

    /// Why these settings cannot be used, or empty: a bad address or key, timeouts or size limit the client
    /// refuses, a CA file that is not there. Plain "http://" is refused for any host but a loopback one, since the
    /// requests carry the key and the players' tokens.
    std::string Validate() const;
    engine::HttpSettings ToHttpSettings() const;
};

/// Exactly 64 ASCII letters and digits.
bool IsValidApiKey(std::string_view key);
/// Why `url` is not a usable base address, or empty.
std::string ValidateBaseUrl(std::string_view url);

}  // namespace vexor
