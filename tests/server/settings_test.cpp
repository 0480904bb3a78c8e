#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "server/kivet_values.h"
#include "server/server_settings.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

const std::string kKey = std::string(40, 'A') + std::string(24, '9');

TEST(ServerSettings, ReadsEveryMemberAndResolvesTheGameDataBesideTheFile) {
    const std::string json = R"({"api_key": ")" + kKey + R"(", "id_token_secret": "0123456789abcdef",
        "app_version": 12, "night_closing": {"from": "21:30", "until": "05:00"},
        "game_data_file": "data/game_data.json", "max_request_bytes": 2048, "worker_threads": 4})";
    const SettingsLoad load = ParseServerSettings(json, "/srv/promoter", "");
    ASSERT_TRUE(load.settings) << load.error;
    const ServerSettings& s = *load.settings;
    EXPECT_EQ(s.apiKey, kKey);
    EXPECT_EQ(s.idTokenSecret, "0123456789abcdef");
    EXPECT_EQ(s.appVersion, 12);
    EXPECT_EQ(s.nightClosing.fromMinute, 21 * 60 + 30);
    EXPECT_EQ(s.nightClosing.untilMinute, 5 * 60);
    EXPECT_EQ(s.gameDataFile, std::filesystem::path("/srv/promoter/data/game_data.json"));
    EXPECT_EQ(s.maxRequestBytes, 2048u);
    EXPECT_EQ(s.workerThreads, 4);
    EXPECT_TRUE(load.notes.empty());
}

TEST(ServerSettings, MissingSecretsAreFreshRandomOnesAndSaidSo) {
    TempFolder folder;
    const auto gameData = folder.Path() / "game_data.json";
    std::ofstream(gameData) << R"({"characterDatas": []})";
    const SettingsLoad first = LoadServerSettings(std::nullopt, gameData);
    const SettingsLoad second = LoadServerSettings(std::nullopt, folder.Path() / "missing.json");
    ASSERT_TRUE(first.settings && second.settings);
    EXPECT_TRUE(IsValidApiKey(first.settings->apiKey));
    EXPECT_NE(first.settings->apiKey, second.settings->apiKey);
    EXPECT_GE(first.settings->idTokenSecret.size(), kMinIdTokenSecretLength);
    EXPECT_NE(first.settings->idTokenSecret, second.settings->idTokenSecret);
    EXPECT_EQ(first.settings->gameDataFile, gameData);
    EXPECT_TRUE(second.settings->gameDataFile.empty());
    EXPECT_EQ(first.notes.size(), 2u);
    EXPECT_EQ(second.notes.size(), 3u);
    for (const std::string& note : first.notes)
        EXPECT_EQ(note.find(first.settings->apiKey), std::string::npos);
}

TEST(ServerSettings, RefusesWrongValuesWithAReason) {
    for (const std::string& json : {
             std::string(R"({"api_key": "short"})"),
             R"({"api_key": ")" + kKey.substr(1) + R"(-"})",
             std::string(R"({"id_token_secret": "tiny"})"),
             std::string(R"({"app_version": -1})"),
             std::string(R"({"app_version": "7"})"),
             std::string(R"({"night_closing": {"from": "24:00", "until": "06:00"}})"),
             std::string(R"({"night_closing": {"from": "22:00"}})"),
             std::string(R"({"max_request_bytes": 10})"),
             std::string(R"({"worker_threads": 0})"),
             std::string(R"({"apikey": "typo"})"),
             std::string(R"([1, 2])"),
             std::string("not json"),
         }) {
        const SettingsLoad load = ParseServerSettings(json, "/srv", "");
        EXPECT_FALSE(load.settings) << json;
        EXPECT_FALSE(load.error.empty()) << json;
    }
    const SettingsLoad missing = LoadServerSettings(std::filesystem::path("/nonexistent/settings.json"), "");
    EXPECT_FALSE(missing.settings);
    EXPECT_NE(missing.error.find("/nonexistent/settings.json"), std::string::npos);
}

TEST(KivetValues, ReadsScanValuesAndRefusesBrokenGameData) {
    std::string error;
    const auto values = KivetValues::Parse(
        R"({"characterDatas": [{"charCID": "VXR_A", "charScanVal": 30, "other": true}, {"charCID": "ENY_B"},
            {"charCID": "BOS_C_A", "charScanVal": 70}]})",
        &error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(values->ValueOf("VXR_A"), 30);
    EXPECT_EQ(values->ValueOf("ENY_B"), 0);
    EXPECT_EQ(values->ValueOf("BOS_C"), 70);
    EXPECT_TRUE(values->IsKivet("BOS_C"));
    EXPECT_FALSE(values->IsKivet("VXR_Z"));
    EXPECT_TRUE(KivetValues().IsKivet("VXR_Z")) << "without game data every well-formed id is taken";

    for (const char* json :
         {R"({"characterDatas": {}})", R"({"characters": []})", R"({"characterDatas": [{"charScanVal": 1}]})",
          R"({"characterDatas": [{"charCID": "X", "charScanVal": -1}]})",
          R"({"characterDatas": [{"charCID": "X", "charScanVal": 1.5}]})",
          R"({"characterDatas": [{"charCID": "X"}, {"charCID": "X"}]})", "[]"}) {
        EXPECT_FALSE(KivetValues::Parse(json, &error)) << json;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace vexor::server::testing
