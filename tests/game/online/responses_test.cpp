/*
 * Checks how JsonRespon and LeaderboardResponse turn a server body into typed fields or into an
 * error text. Both Parse functions return either the value or a reason, so the tests assert on the
 * result first and read the fields or error() after. Tables pair each broken body with a fragment
 * of its reason; for a faulty field the fragment carries the field's path, such as
 * data.user_rank.ranks, so a wrong path fails the test too.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/online/json_respon.h"
#include "game/online/leaderboard_response.h"

namespace vexor {
namespace {

TEST(JsonResponTest, ReadsTheLoginAnswerByFieldName) {
    // The body also holds an unknown field, extra, which must be passed over without an error.
    const auto parsed = JsonRespon::Parse(R"({
        "message": "ok",
        "data": {"is_contestant": true, "access_token": "acc", "user_key": "key", "user_name": "Rina",
                 "user_email": "rina@example.test", "app_version": 12, "id": 7, "extra": [1, 2]}
    })");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->message, "ok");
    EXPECT_EQ(parsed->data.id, 7);
    EXPECT_EQ(parsed->data.app_version, 12);
    EXPECT_EQ(parsed->data.user_email, "rina@example.test");
    EXPECT_EQ(parsed->data.user_name, "Rina");
    EXPECT_EQ(parsed->data.user_key, "key");
    EXPECT_EQ(parsed->data.access_token, "acc");
    EXPECT_TRUE(parsed->data.is_contestant);
}

TEST(JsonResponTest, MissingAndNullFieldsKeepTheirDefaults) {
    // message and id are absent while access_token is null: both forms leave the field at its
    // default, here an empty string, 0 or false.
    const auto parsed = JsonRespon::Parse(R"({"data": {"user_key": "key", "access_token": null}})");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->message, "");
    EXPECT_EQ(parsed->data.user_key, "key");
    EXPECT_EQ(parsed->data.access_token, "");
    EXPECT_EQ(parsed->data.id, 0);
    EXPECT_FALSE(parsed->data.is_contestant);
}

// A body that must be refused and a fragment its error must contain; the tests for both response
// types share it.
struct BrokenCase {
    const char* body;
    const char* reason;
};

TEST(JsonResponTest, AnAnswerThatIsNotTheExpectedJsonFailsWithAReason) {
    // The rows go from text that does not parse, through a wrong top-level type, to a missing data
    // object and fields of the wrong type. 7.5 and true are refused rather than rounded or read as
    // 1. 4294967296 is 2^32: cut to 32 bits it would become 0, so it needs a range error, as a
    // number and as text alike.
    const BrokenCase cases[] = {
        {"", "not valid JSON"},
        {"<html>Bad gateway</html>", "not valid JSON"},
        {R"({"data": {"user_key": "k")", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"("text")", "not a JSON object"},
        {R"({"message": "no data"})", "data is missing"},
        {R"({"data": "x"})", "data is not an object"},
        {R"({"data": {"id": 7.5}})", "data.id is not an integer"},
        {R"({"data": {"id": true}})", "data.id is not an integer"},
        {R"({"data": {"id": 4294967296}})", "data.id is out of range"},
        {R"({"data": {"id": "4294967296"}})", "data.id is out of range"},
        {R"({"data": {"user_key": 5}})", "data.user_key is not a string"},
        {R"({"data": {"is_contestant": "yes"}})", "data.is_contestant is not true or false"},
        {R"({"message": 3, "data": {}})", "message is not a string"},
    };
    for (const auto& c : cases) {
        const auto parsed = JsonRespon::Parse(c.body);
        ASSERT_FALSE(parsed) << c.body;
        // Only a fragment is looked for, so the wording around it may change.
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.body << " -> " << parsed.error();
    }
}

/// A server looser than ours writes numbers as text and flags as numbers or text: those read as what they say;
/// every other mismatch refuses the answer and names the field.
TEST(JsonResponTest, UsualEquivalentsOfNumbersAndFlagsAreRead) {
    struct Case {
        const char* data;
        int id;
        int appVersion;
        bool contestant;
    };
    // Fields left out of a row expect their default, 0 or false. Numbers may come as text, with a
    // minus sign too; flags may come as 0 or 1, as those digits in text, or as the lower-case
    // words in text.
    const Case accepted[] = {
        {R"("id": "12", "app_version": "3", "is_contestant": true)", 12, 3, true},
        {R"("id": "-4", "is_contestant": 1)", -4, 0, true},
        {R"("id": 5, "is_contestant": 0)", 5, 0, false},
        {R"("is_contestant": "true")", 0, 0, true},
        {R"("is_contestant": "false")", 0, 0, false},
        {R"("is_contestant": "1")", 0, 0, true},
        {R"("is_contestant": "0")", 0, 0, false},
    };
    for (const Case& c : accepted) {
        // A row holds only the inside of data, so it is wrapped here: "is_contestant": 1 becomes
        // {"data": {"is_contestant": 1}}.
        const auto parsed = JsonRespon::Parse(std::string(R"({"data": {)") + c.data + "}}");
        ASSERT_TRUE(parsed) << c.data << " -> " << parsed.error();
        EXPECT_EQ(parsed->data.id, c.id) << c.data;
        EXPECT_EQ(parsed->data.app_version, c.appVersion) << c.data;
        EXPECT_EQ(parsed->data.is_contestant, c.contestant) << c.data;
    }
    // Text must be a whole integer and nothing else: a trailing letter, a fraction, a leading
    // space, a plus sign or no digit at all is refused. For flags, 1.0 fails although 1 passes,
    // and True fails because case counts.
    const BrokenCase refused[] = {
        {R"({"data": {"id": "12a"}})", "data.id is not an integer"},
        {R"({"data": {"id": "7.5"}})", "data.id is not an integer"},
        {R"({"data": {"id": " 7"}})", "data.id is not an integer"},
        {R"({"data": {"id": "+7"}})", "data.id is not an integer"},
        {R"({"data": {"id": ""}})", "data.id is not an integer"},
        {R"({"data": {"is_contestant": 2}})", "data.is_contestant is not true or false"},
        {R"({"data": {"is_contestant": "True"}})", "data.is_contestant is not true or false"},
        {R"({"data": {"is_contestant": 1.0}})", "data.is_contestant is not true or false"},
        {R"({"data": {"is_contestant": [1]}})", "data.is_contestant is not true or false"},
    };
    for (const auto& c : refused) {
        const auto parsed = JsonRespon::Parse(c.body);
        ASSERT_FALSE(parsed) << c.body;
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.body << " -> " << parsed.error();
    }
    // The leaderboard's numbers are read the same way.
    const auto board = LeaderboardResponse::Parse(R"({"data": {"user_rank": {"ranks": "3", "total_score": "120"}}})");
    ASSERT_TRUE(board) << board.error();
    EXPECT_EQ(board->data.user_rank.ranks, 3);
    EXPECT_EQ(board->data.user_rank.total_score, 120);
}

TEST(JsonResponTest, ErrorsNeverQuoteTheValues) {
    // user_key is well formed and access_token is the one that fails, and both values contain
    // "secret", so one search covers the rejected value and its neighbour. An error can then be
    // shown or logged without carrying the login's keys.
    const auto parsed = JsonRespon::Parse(R"({"data": {"user_key": "secret-key", "access_token": ["secret-token"]}})");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().find("secret"), std::string::npos) << parsed.error();
}

TEST(JsonResponTest, SurvivesDeeplyNestedInput) {
    // The nesting sits in an unknown field of an otherwise good answer, so it has to be parsed and
    // skipped, not refused. One nested call per level could exhaust the stack at 100000 levels.
    const std::string deep = R"({"data": {"id": 1, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    EXPECT_TRUE(JsonRespon::Parse(deep));
    // Brackets that are never closed must end in an error, not in a crash.
    EXPECT_FALSE(JsonRespon::Parse(std::string(100000, '[')));
}

TEST(LeaderboardResponseTest, ReadsRowsInOrderAndTheOwnRank) {
    // Only the first row has a status; the second must come out with an empty one rather than the
    // value of the row before.
    const auto parsed = LeaderboardResponse::Parse(R"({
        "message": "monthly",
        "data": {
            "leaderboard": [
                {"user_name": "Ayu", "game_score": 9000, "kivets_score": 300, "total_score": 9300, "ranks": 1,
                 "status": "active"},
                {"user_name": "Rina", "game_score": 100, "kivets_score": 20, "total_score": 120, "ranks": 2}
            ],
            "user_rank": {"user_name": "Rina", "game_score": 100, "kivets_score": 20, "total_score": 120, "ranks": 2}
        }
    })");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->message, "monthly");
    const auto& rows = parsed->data.leaderboard;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].user_name, "Ayu");
    EXPECT_EQ(rows[0].game_score, 9000);
    EXPECT_EQ(rows[0].kivets_score, 300);
    EXPECT_EQ(rows[0].total_score, 9300);
    EXPECT_EQ(rows[0].ranks, 1);
    EXPECT_EQ(rows[0].status, "active");
    EXPECT_EQ(rows[1].user_name, "Rina");
    EXPECT_EQ(rows[1].status, "");
    EXPECT_EQ(parsed->data.user_rank.ranks, 2);
    EXPECT_EQ(parsed->data.user_rank.total_score, 120);
}

TEST(LeaderboardResponseTest, AnEmptyBoardAndAnUnrankedPlayerAreFine) {
    // An empty array here and an absent one further down both give an empty list. A rank of 0 is
    // read as it stands, not refused.
    const auto parsed = LeaderboardResponse::Parse(R"({"data": {"leaderboard": [], "user_rank": {"ranks": 0}}})");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_TRUE(parsed->data.leaderboard.empty());
    EXPECT_EQ(parsed->data.user_rank.ranks, 0);
    const auto bare = LeaderboardResponse::Parse(R"({"data": {}})");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_TRUE(bare->data.leaderboard.empty());
}

TEST(LeaderboardResponseTest, ABrokenAnswerFailsWithThePathOfTheFault) {
    // Row indexes in the path count from zero: in the third body the first row is good and the
    // second is the number 5, so the error names leaderboard[1].
    const BrokenCase cases[] = {
        {"Internal Server Error", "not valid JSON"},
        {R"({"data": {"leaderboard": {}}})", "data.leaderboard is not an array"},
        {R"({"data": {"leaderboard": [{"ranks": 1}, 5]}})", "data.leaderboard[1] is not an object"},
        {R"({"data": {"leaderboard": [{"ranks": 1}, {"total_score": "12x"}]}})",
         "data.leaderboard[1].total_score is not an integer"},
        {R"({"data": {"user_rank": []}})", "data.user_rank is not an object"},
        {R"({"data": {"user_rank": {"ranks": true}}})", "data.user_rank.ranks is not an integer"},
        {R"({"leaderboard": []})", "data is missing"},
    };
    for (const auto& c : cases) {
        const auto parsed = LeaderboardResponse::Parse(c.body);
        ASSERT_FALSE(parsed) << c.body;
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.body << " -> " << parsed.error();
    }
}

}  // namespace
}  // namespace vexor
