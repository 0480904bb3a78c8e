/*
 * Checks how server settings are read from JSON, validated and loaded from disk. FromJson replaces
 * the built-in values for the keys it is given, and a bad value turns the whole result into an
 * error, which the tests search for a fragment. Load does the same for a file and resolves a
 * relative ca_file against that file's folder. Validate and ValidateBaseUrl report success with an
 * empty string.
 */
#include "game/online/server_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace vexor {
namespace {

// 64 letters, the one length IsValidApiKey accepts.
const std::string kKey(64, 'a');

TEST(ServerSettingsTest, TheBuiltInSettingsAreUsable) {
    const auto& builtin = ServerSettings::Builtin();
    EXPECT_EQ(builtin.Validate(), "");
    EXPECT_TRUE(IsValidApiKey(builtin.api_key));
    EXPECT_EQ(builtin.baseUrl.rfind("http", 0), 0u);
}

TEST(ServerSettingsTest, AFileOverridesTheKeysItGives) {
    const auto parsed = ServerSettings::FromJson(R"({"base_url": "https://promo.example/game", "api_key": ")" + kKey +
                                                 R"(", "timeout_seconds": 5, "app_version": 3})");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->baseUrl, "https://promo.example/game");
    EXPECT_EQ(parsed->api_key, kKey);
    EXPECT_EQ(parsed->timeoutSeconds, 5);
    // The JSON does not give this key, so the built-in value stays.
    EXPECT_EQ(parsed->connectTimeoutSeconds, ServerSettings::Builtin().connectTimeoutSeconds);
    // The total limit must also reach the settings made for the HTTP client.
    EXPECT_EQ(parsed->ToHttpSettings().totalTimeoutSeconds, 5);
    EXPECT_EQ(parsed->appVersion, 3);
}

TEST(ServerSettingsTest, RefusesBadKeysWithoutQuotingThem) {
    // One key too short, one too long, then keys of 64 bytes with something other than an ASCII
    // letter or digit at the end. The last but one is 62 letters and the two bytes of é, so a
    // check of length alone would pass it.
    const std::string badKeys[] = {
        std::string(63, 'a'),
        std::string(65, 'a'),
        std::string(63, 'a') + "-",
        std::string(63, 'a') + " ",
        std::string(62, 'a') + "\xC3\xA9",
        "",
    };
    for (const auto& key : badKeys) {
        EXPECT_FALSE(IsValidApiKey(key)) << key;
        const auto parsed = ServerSettings::FromJson(R"({"api_key": ")" + key + R"("})");
        ASSERT_FALSE(parsed) << key;
        EXPECT_NE(parsed.error().find("api_key must be exactly 64 letters and digits"), std::string::npos)
            << parsed.error();
        // A search for an empty string matches at 0 in every text, so the empty key cannot be
        // checked this way.
        if (!key.empty()) {
            EXPECT_EQ(parsed.error().find(key), std::string::npos) << "the key is quoted";
        }
    }
    // 10 digits, 26 lower-case letters, 26 upper-case letters and 2 more digits make 64.
    EXPECT_TRUE(IsValidApiKey("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01"));
}

TEST(ServerSettingsTest, RefusesBadAddressesAndValues) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // The host is judged as a whole: 127.0.0.1.evil.example only begins like a loopback address
    // and is refused. A user name before the @ is refused even on a loopback host. A timeout given
    // as text is not converted, and an unknown key is an error, so a misspelt apikey cannot leave
    // the built-in key in place unnoticed.
    const Case cases[] = {
        {R"({"base_url": "ftp://promo.example"})", "must start with https:// or http://"},
        {R"({"base_url": "http://promo.example"})", "plain http:// is only allowed for a loopback host"},
        {R"({"base_url": "http://127.0.0.1.evil.example"})", "plain http:// is only allowed for a loopback host"},
        {R"({"base_url": "http://user@127.0.0.1"})", "user name"},
        {R"({"base_url": "https://promo.example/"})", "must not end with a slash"},
        {R"({"base_url": "https://"})", "has no host"},
        {R"({"base_url": "https://promo.example/a b"})", "space"},
        {R"({"base_url": "https://promo.example/?x=1"})", "query"},
        {R"({"timeout_seconds": 0})", "total timeout"},
        {R"({"connect_timeout_seconds": -1})", "connect timeout"},
        {R"({"max_response_bytes": 0})", "max_response_bytes must be positive"},
        {R"({"timeout_seconds": "20"})", "timeout_seconds is not a number"},
        {R"({"apikey": "x"})", "unknown key \"apikey\""},
        {R"({"app_version": -1})", "app_version must not be negative"},
        {R"({"app_version": 1.5})", "app_version"},
        {"not json", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto parsed = ServerSettings::FromJson(c.json);
        ASSERT_FALSE(parsed) << c.json;
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.json << " -> " << parsed.error();
    }
    for (const char* loopback : {"http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:80", "http://127.1.2.3"})
        EXPECT_EQ(ValidateBaseUrl(loopback), "") << loopback;
}

TEST(ServerSettingsTest, LoadsAFileAndTakesARelativeAuthorityFileFromItsFolder) {
    std::random_device seed;
    // A random suffix keeps test runs side by side out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("vexor_settings_" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "server.json";
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before Load reads it.
    std::ofstream(file) << R"({"base_url": "https://promo.example", "ca_file": "ca.pem"})";
    // ca.pem does not exist yet: a named authority file that cannot be read fails the whole load.
    EXPECT_NE(ServerSettings::Load(file).error().find("is not a readable file"), std::string::npos);
    std::ofstream(folder / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    const auto loaded = ServerSettings::Load(file);
    ASSERT_TRUE(loaded) << loaded.error();
    // The relative name comes back joined to the folder of server.json, not left to the working
    // directory.
    EXPECT_EQ(loaded->caFile, (folder / "ca.pem").string());
    EXPECT_EQ(loaded->api_key, ServerSettings::Builtin().api_key);

    const auto missing = ServerSettings::Load(folder / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot read"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexor
