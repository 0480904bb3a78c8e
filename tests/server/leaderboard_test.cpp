/*
 * Checks the monthly and overall leaderboards in two ways: over HTTP on each tested backend, and
 * directly on RankContestants with totals built in memory. The HTTP test is one story: it moves
 * the fixture's clock from September to November 2024 and posts scores and Kivets on the way, so
 * later expectations rest on the records left by earlier steps. Row and Order reduce an answer to
 * one player's entry or to the sequence of names, which the expectations then compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/leaderboard.h"
#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

using Boards = BackendTest;

INSTANTIATE_TEST_SUITE_P(Backends, Boards, ::testing::ValuesIn(TestedBackends()), BackendName);

// A name that is not on the board gives a null JSON value. Subscripting that returned temporary
// gives null again, so an expectation on it fails by comparison and does not throw.
nlohmann::json Row(const nlohmann::json& board, const std::string& name) {
    for (const auto& row : board["data"]["leaderboard"])
        if (row["user_name"] == name) return row;
    return nullptr;
}

// Keeps the order of the answer's array, so comparing the result checks the ranking as well as who
// is listed.
std::vector<std::string> Order(const nlohmann::json& board) {
    std::vector<std::string> names;
    for (const auto& row : board["data"]["leaderboard"])
        names.push_back(row["user_name"]);
    return names;
}

TEST_P(Boards, RankTotalsOfBestScoresPerGameAndDistinctKivets) {
    const auto ana = AddContestant("ana", "g-1");
    const auto bea = AddContestant("bea", "g-2");
    const auto cem = AddContestant("cem", "g-3");
    AddContestant("dia", "g-4");  // entered, nothing counted yet
    // eli is registered by name only, without the entry step that AddContestant adds, and 10002
    // then supplies the user key. That makes a player who can hold Kivets but is no contestant.
    ASSERT_EQ(Post({{"cid", "10001"}, {"user_name", "eli"}}).status, 200);
    const std::string eliKey = Post({{"cid", "10002"}, {"user_name", "eli"}}).Json()["data"]["user_key"];

    // September: ana's old scores count overall only.
    SetLocalTime(engine::DateTime(2024, 9, 20, 12, 0));
    // 900 is higher than any October score of game 1, so the monthly and the overall best of that
    // game must differ.
    ASSERT_EQ(PostScore(ana, 1, 900).status, 200);
    ASSERT_EQ(PostScore(ana, 5, 40).status, 200);

    SetLocalTime(engine::DateTime(2024, 10, 15, 12, 0));
    // Game 1 gets 100, 300, 200: the best is neither the first nor the last, so keeping either of
    // those, or adding them up, would miss the expected 300.
    for (const auto& [who, game, score] : std::vector<std::tuple<nlohmann::json, int, int>>{
             {ana, 1, 100}, {ana, 1, 300}, {ana, 1, 200}, {ana, 2, 50}, {bea, 17, 950}})
        ASSERT_EQ(PostScore(who, game, score).status, 200);
    // cem's 250 comes from VXR_BOLT alone: ENY_DRONE has no charScanVal in the fixture's game
    // data, is accepted with 200 and adds nothing.
    for (const auto& [who, cid] : std::vector<std::pair<nlohmann::json, std::string>>{
             {ana, "VXR_ASTRA"}, {ana, "VXR_ASTRA"}, {ana, "BOS_MORDAK"}, {cem, "VXR_BOLT"}, {cem, "ENY_DRONE"}})
        ASSERT_EQ(PostKivet(who["user_key"], cid).status, 200);
    // This Kivet is worth as much as cem's whole total, so eli's absence from the board cannot be
    // put down to a lack of points.
    ASSERT_EQ(PostKivet(eliKey, "VXR_BOLT").status, 200);

    const Reply monthly = Post({{"cid", "30003"}, {"user_name", "ana"}});
    ASSERT_EQ(monthly.status, 200) << monthly.body;
    const auto month = monthly.Json();
    ASSERT_TRUE(month.contains("message"));
    // ana: best of game 1 (300) + game 2 (50) = 350, Kivets 100 + 500 (repeats count once) = 600, total 950.
    // bea ties on 950 with the higher game score and comes first; eli never entered and is not on the board.
    EXPECT_EQ(Order(month), (std::vector<std::string>{"bea", "ana", "cem"}));
    const auto anaMonth = Row(month, "ana");
    EXPECT_EQ(anaMonth["game_score"], 350);
    EXPECT_EQ(anaMonth["kivets_score"], 600);
    EXPECT_EQ(anaMonth["total_score"], 950);
    EXPECT_EQ(anaMonth["ranks"], 2);
    EXPECT_TRUE(anaMonth["status"].is_string());
    EXPECT_EQ(Row(month, "cem")["total_score"], 250);
    // The asking player is also on the board here, and both places must carry the same row, field
    // for field.
    EXPECT_EQ(month["data"]["user_rank"], anaMonth);

    // Overall: game 1's best is September's 900, game 5 adds 40: 940 + 600 Kivets.
    const auto overall = Post({{"cid", "30004"}, {"user_name", "ana"}}).Json();
    EXPECT_EQ(Order(overall), (std::vector<std::string>{"ana", "bea", "cem"}));
    // 900 for game 1, 50 for game 2 and 40 for game 5 make 990; the Kivets' 600 bring the total to
    // 1590.
    EXPECT_EQ(Row(overall, "ana")["game_score"], 990);
    EXPECT_EQ(Row(overall, "ana")["total_score"], 1590);
    EXPECT_EQ(overall["data"]["user_rank"]["ranks"], 1);

    // The next month starts empty for games; the Kivets stay.
    SetLocalTime(engine::DateTime(2024, 11, 2, 12, 0));
    // bea's only points come from an October game, so in November she drops off the list and is
    // reported with rank 0 as "unranked".
    const Reply novemberReply = Post({{"cid", "30003"}, {"user_name", "bea"}});
    // The answer's text as clients have always had it, to the byte.
    EXPECT_EQ(novemberReply.body,
              R"({"message":"monthly leaderboard 2024-11","data":{"leaderboard":[)"
              R"({"user_name":"ana","game_score":0,"kivets_score":600,"total_score":600,"ranks":1,"status":"ranked"},)"
              R"({"user_name":"cem","game_score":0,"kivets_score":250,"total_score":250,"ranks":2,"status":"ranked"}],)"
              R"("user_rank":{"user_name":"bea","game_score":0,"kivets_score":0,"total_score":0,"ranks":0,)"
              R"("status":"unranked"}}})");
    const auto november = novemberReply.Json();
    EXPECT_EQ(Order(november), (std::vector<std::string>{"ana", "cem"}));
    EXPECT_EQ(Row(november, "ana")["game_score"], 0);
    EXPECT_EQ(november["data"]["user_rank"]["ranks"], 0);

    // Three different ways to have no rank: dia entered but has no points, eli has a Kivet but
    // never entered, and nobody is not registered. The answer still repeats the name that was
    // asked for.
    for (const char* unranked : {"dia", "eli", "nobody"}) {
        const auto board = Post({{"cid", "30004"}, {"user_name", unranked}}).Json();
        EXPECT_EQ(board["data"]["user_rank"]["ranks"], 0) << unranked;
        EXPECT_EQ(board["data"]["user_rank"]["user_name"], unranked);
    }
    EXPECT_EQ(Post({{"cid", "30004"}}).status, 400);
}

// Ranks 105 contestants: 103 with a game score, one with Kivets only and one with nothing. That is
// enough to overflow the board of 100 and still have a player to ask about beyond its end.
TEST(RankContestants, KeepsTheFirstHundredAndBreaksTiesStably) {
    std::vector<ContestantTotals> contestants;
    for (int i = 1; i <= 103; ++i) {
        ContestantTotals c;
        c.userId = i;
        c.userName = "p" + std::to_string(i);
        c.hasScores = true;
        c.gameScore = i <= 3 ? 500 : i;  // p1, p2, p3 tie at the top
        contestants.push_back(c);
    }
    ContestantTotals kivetsOnly;
    kivetsOnly.userId = 200;
    kivetsOnly.userName = "kiv";
    kivetsOnly.kivets = {"VXR_ASTRA", "VXR_BOLT"};  // 350 in total, all from Kivets
    contestants.push_back(kivetsOnly);
    // With neither scores nor Kivets, this one must not take a place, which the rank 0 below
    // confirms.
    ContestantTotals idle;
    idle.userId = 201;
    idle.userName = "idle";
    contestants.push_back(idle);

    std::string error;
    const auto values = KivetValues::Parse(
        R"({"characterDatas": [{"charCID": "VXR_ASTRA", "charScanVal": 100}, {"charCID": "VXR_BOLT", "charScanVal": 250}]})",
        &error);
    ASSERT_TRUE(values) << error;

    const Leaderboard board = RankContestants(contestants, *values, "p5");
    ASSERT_EQ(board.leaderboard.size(), 100u);
    EXPECT_EQ(board.leaderboard[0].user_name, "p1");
    EXPECT_EQ(board.leaderboard[1].user_name, "p2");
    EXPECT_EQ(board.leaderboard[2].user_name, "p3");
    for (std::size_t i = 0; i < board.leaderboard.size(); ++i)
        EXPECT_EQ(board.leaderboard[i].ranks, i + 1);
    // Below kiv's 350: the board is cut, but the asking player still gets its own place.
    EXPECT_EQ(board.user_rank.user_name, "p5");
    // Ahead of p5 are the three at 500, kiv at 350, and p103 down to p6, which are 98 contestants:
    // 3 + 1 + 98 = 102, so p5 is 103rd.
    EXPECT_EQ(board.user_rank.ranks, 103);
    EXPECT_EQ(RankContestants(contestants, *values, "idle").user_rank.ranks, 0);
    EXPECT_EQ(RankContestants(contestants, *values, "kiv").user_rank.total_score, 350);
}

}  // namespace
}  // namespace vexor::server::testing
