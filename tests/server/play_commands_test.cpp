/*
 * Checks who may send play results, over HTTP on each tested backend: a Kivet needs the user key,
 * a score the access token of its account, a progress summary the API key. The tests register a
 * player, then mostly run a table of altered requests and compare statuses: 400 for a missing or
 * unacceptable field, 403 for a credential that does not fit, 404 for an unknown name or a closed
 * competition. The nightly closing is tested both through the server's clock and directly on
 * NightClosing.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/server_settings.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

using PlayCommands = BackendTest;

INSTANTIATE_TEST_SUITE_P(Backends, PlayCommands, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(PlayCommands, KivetsNeedTheHoldersUserKey) {
    const auto ana = AddContestant("ana", "g-1001");
    const std::string key = ana["user_key"];
    const Reply first = PostKivet(key, "VXR_ASTRA");
    ASSERT_EQ(first.status, 200) << first.body;
    // In this answer kivets_score is the worth of the posted Kivet, not a running sum: BOS_MORDAK
    // below gives 500 and not 100 + 500. The leaderboard's field of the same name is the sum.
    EXPECT_EQ(first.Json()["data"]["kivets_score"], 100);
    EXPECT_EQ(PostKivet(key, "VXR_ASTRA").status, 200) << "a repeated scan is not an error";
    // The game data has no plain BOS_MORDAK, only BOS_MORDAK_A with 500 and BOS_MORDAK_B with 0;
    // the expected 500 is that of form A.
    EXPECT_EQ(PostKivet(key, "BOS_MORDAK").Json()["data"]["kivets_score"], 500) << "worth its first form";

    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // The refused rows all try VXR_BOLT or an id that cannot count. The last row sends a fitting
    // user_name beside the key and passes, so the 403 for "bea" comes from the mismatch and not
    // from the field being there.
    const std::vector<Case> cases = {
        {"a wrong key", {{"cid", "20001"}, {"user_key", std::string(64, 'a')}, {"user_kivet", "VXR_BOLT"}}, 403},
        {"the access token as key",
         {{"cid", "20001"}, {"user_key", ana["access_token"]}, {"user_kivet", "VXR_BOLT"}},
         403},
        {"the key with another name",
         {{"cid", "20001"}, {"user_key", key}, {"user_name", "bea"}, {"user_kivet", "VXR_BOLT"}},
         403},
        {"no key", {{"cid", "20001"}, {"user_kivet", "VXR_BOLT"}}, 400},
        {"a character that is no Kivet", {{"cid", "20001"}, {"user_key", key}, {"user_kivet", "VXR_NOBODY"}}, 400},
        {"a malformed id", {{"cid", "20001"}, {"user_key", key}, {"user_kivet", "VXR BOLT"}}, 400},
        {"the holder's own name",
         {{"cid", "20001"}, {"user_key", key}, {"user_name", "ana"}, {"user_kivet", "VXR_BOLT"}},
         200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.fields).status, c.status) << c.what;
}

TEST_P(PlayCommands, ScoresNeedTheAccessTokenOfTheirAccount) {
    const auto ana = AddContestant("ana", "g-1001");
    const auto bea = AddContestant("bea", "g-2002");
    const Reply ok = PostScore(ana, 17, 420);
    ASSERT_EQ(ok.status, 200) << ok.body;

    // Takes the game and the score as text, because the table needs values such as "x" and "1.5"
    // that PostScore's integer parameters cannot carry.
    auto score = [](std::string account, std::string token, std::string game, std::string value) {
        return Fields{{"cid", "20002"},
                      {"user_gids", std::move(account)},
                      {"user_token", std::move(token)},
                      {"game_id", std::move(game)},
                      {"user_score", std::move(value)},
                      {"app_version", "7"}};
    };
    const std::string token = ana["access_token"];
    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // Valid tokens are crossed in both directions: bea's with ana's account, and ana's with bea's.
    // The numeric rows sit on the edges: games 0, 16 and 20 are refused while 1, 17 and 19 pass,
    // and 2147483647 (2^31 - 1) is the last score accepted, one more being a 400.
    const std::vector<Case> cases = {
        {"a wrong token", score("g-1001", std::string(64, 'f'), "17", "1"), 403},
        {"another contestant's token", score("g-1001", bea["access_token"], "17", "1"), 403},
        {"the user key as token", score("g-1001", ana["user_key"], "17", "1"), 403},
        {"the token with another account", score("g-2002", token, "17", "1"), 403},
        {"no token", score("g-1001", "", "17", "1"), 400},
        {"game 0", score("g-1001", token, "0", "1"), 400},
        {"game 16, which nothing sends", score("g-1001", token, "16", "1"), 400},
        {"game 20", score("g-1001", token, "20", "1"), 400},
        {"a game that is no number", score("g-1001", token, "x", "1"), 400},
        {"a negative score", score("g-1001", token, "17", "-1"), 400},
        {"a fractional score", score("g-1001", token, "17", "1.5"), 400},
        {"a score past 32 bits", score("g-1001", token, "17", "2147483648"), 400},
        {"the largest score", score("g-1001", token, "19", "2147483647"), 200},
        {"score 0", score("g-1001", token, "1", "0"), 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.fields).status, c.status) << c.what;
}

// The statuses fix both ends of the closing: 22:00 is already closed, 05:59 is still closed and
// 06:00 is open again.
TEST_P(PlayCommands, ScoresAreRefusedWhileTheCompetitionIsClosedForTheNight) {
    const auto ana = AddContestant("ana", "g-1001");
    struct Case {
        int hour, minute, status;
    };
    for (const Case c :
         {Case{21, 59, 200}, Case{22, 0, 404}, Case{23, 30, 404}, Case{0, 0, 404}, Case{5, 59, 404}, Case{6, 0, 200}}) {
        // All six times fall on 16 October, so the clock steps back from 23:30 to 00:00. The
        // expected status follows the time of day alone.
        SetLocalTime(engine::DateTime(2024, 10, 16, c.hour, c.minute));
        const Reply reply = PostScore(ana, 13, 50);
        EXPECT_EQ(reply.status, c.status) << c.hour << ":" << c.minute << " " << reply.body;
    }
    // A wrong token is refused as such at night too.
    SetLocalTime(engine::DateTime(2024, 10, 16, 23, 0));
    // The account stays ana's and only the token changes. Getting 403 here, where a good token
    // would get 404, shows that the token is judged before the closing hours.
    nlohmann::json stranger = ana;
    stranger["access_token"] = std::string(64, '0');
    EXPECT_EQ(PostScore(stranger, 13, 50).status, 403);
}

TEST(NightClosing, WindowsOverMidnightWithinADayAndNone) {
    struct Case {
        NightClosing window;
        int hour, minute;
        bool closed;
    };
    // The bounds are minutes since midnight: 22:00 is 1320 and 06:00 is 360. A start later than
    // the end means that the window runs over midnight, so 03:00 (180) lies inside and 12:00 (720)
    // outside.
    const NightClosing overMidnight{22 * 60, 6 * 60};
    // 13:00 to 14:30 is 780 to 870. The start belongs to the window and the end does not: 14:29 is
    // closed, 14:30 is open.
    const NightClosing afternoon{13 * 60, 14 * 60 + 30};
    // Equal bounds mean no closing at all, not a closing of 24 hours: even 08:00 itself is open.
    const NightClosing none{8 * 60, 8 * 60};
    for (const Case& c : {Case{overMidnight, 22, 0, true}, Case{overMidnight, 3, 0, true},
                          Case{overMidnight, 6, 0, false}, Case{overMidnight, 12, 0, false},
                          Case{afternoon, 12, 59, false}, Case{afternoon, 13, 0, true}, Case{afternoon, 14, 29, true},
                          Case{afternoon, 14, 30, false}, Case{none, 8, 0, false}, Case{none, 23, 0, false}})
        EXPECT_EQ(c.window.Contains(engine::DateTime(2024, 1, 1, c.hour, c.minute)), c.closed)
            << c.window.fromMinute << "-" << c.window.untilMinute << " at " << c.hour << ":" << c.minute;
}

// Reads the record from the database itself, past the server, so the test sees what was really
// stored. A user without a progress row gives an empty string.
std::string StoredSummary(Connection& db, const std::string& name) {
    Query query = db.Prepare("SELECT p.summary FROM progress p JOIN users u ON u.id = p.user_id WHERE u.user_name = ?1");
    query.Bind(1, name);
    return query.NextRow() ? query.Text(0) : std::string();
}

TEST_P(PlayCommands, ProgressSummariesNeedTheApiKey) {
    ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", "ana"}}).status, 200);
    // The bars are not left as they are by EncodeForm but sent as %7C, so the final comparison
    // also covers the way through form encoding and decoding.
    const std::string summary = "appVersion_7|saveDataVersion_4|map00_0_0_0_0_0|VXR_ASTRA_1|";
    const std::string key = options_.settings.apiKey;
    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // The accepted request comes first and the later ones with a wrong, shortened or absent key
    // carry "forged". The shortened key drops the first character, so all that remains of it
    // matches the end of the real one.
    const std::vector<Case> cases = {
        {"the right key", {{"cid", "20003"}, {"user_name", "ana"}, {"level_id", summary}, {"api_key", key}}, 200},
        {"a wrong key",
         {{"cid", "20003"}, {"user_name", "ana"}, {"level_id", "forged"}, {"api_key", std::string(64, 'k')}},
         403},
        {"a key one character short",
         {{"cid", "20003"}, {"user_name", "ana"}, {"level_id", "forged"}, {"api_key", key.substr(1)}},
         403},
        {"no key", {{"cid", "20003"}, {"user_name", "ana"}, {"level_id", "forged"}}, 400},
        {"an unknown name", {{"cid", "20003"}, {"user_name", "zed"}, {"level_id", summary}, {"api_key", key}}, 404},
        {"no summary", {{"cid", "20003"}, {"user_name", "ana"}, {"api_key", key}}, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.fields).status, c.status) << c.what;
    // A request that was refused but written all the same would have left "forged" here, which the
    // statuses alone would not reveal.
    EXPECT_EQ(StoredSummary(*OpenDatabase(), "ana"), summary);
}

}  // namespace
}  // namespace vexor::server::testing
