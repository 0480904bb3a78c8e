/*
 * Runs the account commands as a client would: form fields are posted, and the status and JSON of
 * the reply are judged. Every test runs once for each tested backend. The steps build on each
 * other: a name is registered under one cid, may then be tied to an account by a competition
 * entry, and is later logged in under another cid. Refusals are kept in tables of cases, posted in
 * order to the same server, so a case may rely on what an earlier one stored. The keys handed out
 * are then compared, or used in further commands to see whether they still count.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/services/id_token.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

// Checks the form only: exactly 64 lowercase hex digits, since regex_match must match the whole
// string. The is_string test comes first because get<std::string>() throws on null or a number; a
// key absent from the reply reads as null and so gives false. That a secret is new is shown by the
// tests comparing two of them.
bool IsFreshSecret(const nlohmann::json& value) {
    return value.is_string() && std::regex_match(value.get<std::string>(), std::regex("[0-9a-f]{64}"));
}

// Counts pieces, not bytes: the two-byte "\xC3\xA9" taken 64 times gives 128 bytes. Zero or
// negative times give an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

using AccountCommands = BackendTest;

INSTANTIATE_TEST_SUITE_P(Backends, AccountCommands, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(AccountCommands, RegistersUserNamesExactlyAndRefusesBadOnes) {
    // Pasted unescaped into an SQL string, the quote and bracket would end the value and the rest
    // would run as a statement.
    const std::string injection = "x'); DROP TABLE users;--";
    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // Order matters: "ana" is refused with 422 only because the case before it registered the
    // name. The two length cases with 64 characters show that the limit counts characters, as the
    // second one is 128 bytes long and still passes, while 65 single-byte characters do not.
    const std::vector<Case> cases = {
        {"a plain name", {{"cid", "10001"}, {"user_name", "ana"}, {"app_version", "7"}}, 200},
        {"the same name again", {{"cid", "10001"}, {"user_name", "ana"}, {"app_version", "7"}}, 422},
        {"another case is another name", {{"cid", "10001"}, {"user_name", "Ana"}}, 200},
        {"an injection-shaped name", {{"cid", "10001"}, {"user_name", injection}}, 200},
        {"64 characters", {{"cid", "10001"}, {"user_name", std::string(64, 'n')}}, 200},
        {"64 two-byte characters", {{"cid", "10001"}, {"user_name", Repeat("\xC3\xA9", 64)}}, 200},
        {"65 characters", {{"cid", "10001"}, {"user_name", std::string(65, 'n')}}, 400},
        {"an empty name", {{"cid", "10001"}, {"user_name", ""}}, 400},
        {"no name", {{"cid", "10001"}, {"app_version", "7"}}, 400},
        {"a line break", {{"cid", "10001"}, {"user_name", "a\nb"}}, 400},
        {"broken UTF-8", {{"cid", "10001"}, {"user_name", "a\xFF"}}, 400},
        {"a bad app_version", {{"cid", "10001"}, {"user_name", "bea"}, {"app_version", "v7"}}, 400},
    };
    for (const Case& c : cases) {
        const Reply reply = Post(c.fields);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        // A refusal must say why, so an empty body fails even when the status is right.
        if (c.status >= 400) {
            EXPECT_FALSE(reply.body.empty()) << c.what << " gives no reason";
        }
    }

    // The injection-shaped name is an ordinary name: stored and answered verbatim, and the users are all still there.
    const Reply login = Post({{"cid", "10002"}, {"user_name", injection}, {"app_version", "7"}});
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.Json()["data"]["user_name"], injection);
    // The first name registered can still log in, so the users table outlived the injection-shaped
    // name.
    EXPECT_EQ(Post({{"cid", "10002"}, {"user_name", "ana"}}).status, 200);
}

TEST_P(AccountCommands, CompetitionEntryAnswersTheAccountsKeysAndEmail) {
    ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", "ana"}, {"app_version", "7"}}).status, 200);
    // The user_gids value must be the account the token was issued for, and the name must already
    // be registered, hence the post before this one.
    const Reply entry = Post({{"cid", "10001"},
                              {"user_gids", "g-1001"},
                              {"user_name", "ana"},
                              {"user_token", IdToken("g-1001", "ana@example.org")},
                              {"user_born", "2013-05-01"},
                              {"app_version", "7"},
                              {"is_contestan", "1"}});
    ASSERT_EQ(entry.status, 200) << entry.body;
    const auto json = entry.Json();
    ASSERT_TRUE(json.contains("message"));
    const auto& data = json["data"];
    EXPECT_EQ(data["user_name"], "ana");
    EXPECT_EQ(data["user_email"], "ana@example.org");
    // Sent as the text "7", answered as a number.
    EXPECT_EQ(data["app_version"], 7);
    EXPECT_EQ(data["is_contestant"], true);
    EXPECT_TRUE(data["id"].is_number_integer());
    EXPECT_TRUE(IsFreshSecret(data["user_key"]));
    EXPECT_TRUE(IsFreshSecret(data["access_token"]));
    // Both would pass the form check if one secret were handed out twice, so they are compared as
    // well.
    EXPECT_NE(data["user_key"], data["access_token"]);
}

TEST_P(AccountCommands, CompetitionEntryRefusesWhatTheTokenDoesNotProve) {
    for (const char* name : {"ana", "cid"})
        ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", name}}).status, 200);
    // Ties bea to g-2002, which two cases below need: bea asked for by g-1001, and g-2002 asking
    // for cid.
    AddContestant("bea", "g-2002");

    std::string tampered = IdToken("g-1001", "ana@example.org");
    // Whatever character stands at index 3, the new one differs: 'A' becomes 'B', anything else
    // becomes 'A'.
    tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
    // Names the right account and email, so the signing secret is what sets it apart from an
    // acceptable token.
    const std::string forged =
        engine::IssueIdToken({"g-1001", "ana@example.org", kUnixNoon, kUnixNoon + 60}, "not-the-shared-secret");
    // Builds a complete request, so that each case departs from an acceptable one only in the
    // arguments it changes.
    auto entry = [&](std::string name, std::string account, std::string token, std::string born = "2013-05-01") {
        return Fields{{"cid", "10001"},
                      {"user_gids", std::move(account)},
                      {"user_name", std::move(name)},
                      {"user_token", std::move(token)},
                      {"user_born", std::move(born)},
                      {"app_version", "7"}};
    };
    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // Well-formed requests whose claim does not hold get 422; fields that are missing, empty or
    // malformed get 400. The tokens in the date cases are good ones, so the date alone causes the
    // refusal.
    const std::vector<Case> cases = {
        {"a tampered token", entry("ana", "g-1001", tampered), 422},
        {"a token signed with another secret", entry("ana", "g-1001", forged), 422},
        {"an expired token", entry("ana", "g-1001", IdToken("g-1001", "a@x.org", -5)), 422},
        {"another account's token", entry("ana", "g-1001", IdToken("g-3003", "c@x.org")), 422},
        {"an unknown name", entry("zed", "g-1001", IdToken("g-1001", "a@x.org")), 422},
        {"a name entered by another account", entry("bea", "g-1001", IdToken("g-1001", "a@x.org")), 422},
        {"an account entered with another name", entry("cid", "g-2002", IdToken("g-2002", "b@x.org")), 422},
        {"no token", entry("ana", "g-1001", ""), 400},
        {"an empty account id", entry("ana", "", IdToken("g-1001", "a@x.org")), 400},
        {"month 13", entry("ana", "g-1001", IdToken("g-1001", "a@x.org"), "2013-13-01"), 400},
        {"year 1799", entry("ana", "g-1001", IdToken("g-1001", "a@x.org"), "1799-05-01"), 400},
        {"a birth date in the future", entry("ana", "g-1001", IdToken("g-1001", "a@x.org"), "2024-11-01"), 400},
        {"a date without leading zeros", entry("ana", "g-1001", IdToken("g-1001", "a@x.org"), "2013-5-1"), 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.fields).status, c.status) << c.what;

    // Nothing refused left a trace: the right account still enters, and the same account may enter again.
    EXPECT_EQ(Post(entry("ana", "g-1001", IdToken("g-1001", "a@x.org"))).status, 200);
    // Entering again with another birth date is accepted too.
    EXPECT_EQ(Post(entry("ana", "g-1001", IdToken("g-1001", "a@x.org"), "2013-06-01")).status, 200);
}

TEST_P(AccountCommands, LogInGivesAccessTokensOnlyToProvenContestants) {
    // ana is only registered while bea has entered the competition; the same log-in command treats
    // them differently.
    ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", "ana"}}).status, 200);
    const auto bea = AddContestant("bea", "g-2002");

    const Reply plain = Post({{"cid", "10002"}, {"user_name", "ana"}, {"app_version", "8"}});
    ASSERT_EQ(plain.status, 200) << plain.body;
    EXPECT_TRUE(IsFreshSecret(plain.Json()["data"]["user_key"]));
    EXPECT_EQ(plain.Json()["data"]["access_token"], "");
    EXPECT_EQ(plain.Json()["data"]["is_contestant"], false);
    EXPECT_EQ(plain.Json()["data"]["app_version"], 8);

    // The account id and the token agree with each other and with bea's entry; the cases below
    // break one of these at a time.
    const Fields proven = {{"cid", "10002"},
                           {"user_name", "bea"},
                           {"user_gids", "g-2002"},
                           {"app_version", "7"},
                           {"user_token", IdToken("g-2002", "bea@example.org")}};
    const Reply contestant = Post(proven);
    ASSERT_EQ(contestant.status, 200) << contestant.body;
    const auto data = contestant.Json()["data"];
    EXPECT_TRUE(IsFreshSecret(data["access_token"]));
    EXPECT_EQ(data["user_email"], "bea@example.org");
    // A log-in makes a new user_key and does not repeat the one from the entry.
    EXPECT_NE(data["user_key"], bea["user_key"]);

    struct Case {
        const char* what;
        Fields fields;
        int status;
    };
    // An unknown name is 404, a known contestant without proof is 403, and a request without a
    // name is 400. In "another account id" the token does match the id sent, but bea belongs to
    // g-2002, so a consistent pair is not enough.
    const std::vector<Case> cases = {
        {"an unknown name", {{"cid", "10002"}, {"user_name", "zed"}}, 404},
        {"a contestant's name alone", {{"cid", "10002"}, {"user_name", "bea"}}, 403},
        {"a contestant without token", {{"cid", "10002"}, {"user_name", "bea"}, {"user_gids", "g-2002"}}, 403},
        {"another account id",
         {{"cid", "10002"}, {"user_name", "bea"}, {"user_gids", "g-9"}, {"user_token", IdToken("g-9", "z@x.org")}},
         403},
        {"another account's token",
         {{"cid", "10002"}, {"user_name", "bea"}, {"user_gids", "g-2002"}, {"user_token", IdToken("g-9", "z@x.org")}},
         403},
        {"no name", {{"cid", "10002"}}, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Post(c.fields).status, c.status) << c.what;

    // Each log-in has its own keys; the earlier log-in's keys keep working (a second device).
    const std::string firstToken = data["access_token"];
    const Reply again = Post(proven);
    ASSERT_EQ(again.status, 200);
    EXPECT_NE(again.Json()["data"]["access_token"], firstToken);
    // A copy of the first log-in's answer with the account id added for PostScore. It still
    // carries the first keys, although a second log-in has happened since.
    nlohmann::json first = data;
    first["account"] = "g-2002";
    EXPECT_EQ(PostScore(first, 13, 10).status, 200);
}

TEST_P(AccountCommands, OnlyTheNewestLogInsOfAUserStayValid) {
    ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", "ana"}}).status, 200);
    std::vector<std::string> keys;
    // Nine log-ins are one more than stay valid. The key at index 0 is refused with 403, while
    // index 1, the oldest of the remaining eight, and index 8, the newest, are still accepted. A
    // change to the number of log-ins kept must change this count too.
    for (int i = 0; i < 9; ++i) {
        const Reply login = Post({{"cid", "10002"}, {"user_name", "ana"}});
        ASSERT_EQ(login.status, 200);
        keys.push_back(login.Json()["data"]["user_key"]);
    }
    EXPECT_EQ(PostKivet(keys.front(), "VXR_ASTRA").status, 403);
    EXPECT_EQ(PostKivet(keys[1], "VXR_ASTRA").status, 200);
    EXPECT_EQ(PostKivet(keys.back(), "VXR_BOLT").status, 200);
}

}  // namespace
}  // namespace vexor::server::testing
