/*
 * Checks the monthly and overall leaderboards, from the request to the rows on the panel. Some
 * tests run a local HTTP server and step frames until both answers have arrived; one hands answers
 * to the controller itself to fix their order, and one has no server client at all. In each of
 * them the curtain may open only when both boards have answered, and a failure counts as an
 * answer. Connect must come before OpenBoards, since the boards are requested as the panel opens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "engine/web/http_client.h"
#include "game/online/leaderboard_item_behaviour.h"
#include "game/online/leaderboard_master_controller.h"
#include "game/online/server_api.h"
#include "menu_fixture.h"
#include "tests/engine/web/test_http_server.h"
#include "tests/support/step_until.h"

namespace vexor::testing {
namespace {

constexpr const char* kPanel = "Canvas/LeaderboardPanel";

// Commas are placed by digits alone, so the minus sign does not count: -1234 gives "-1,234", and
// 999 stays as it is.
TEST(LeaderboardScoreTest, ThousandsSeparatorsAndZero) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {65432, "65,432"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
    };
    for (const auto& [score, text] : cases)
        EXPECT_EQ(FormatScore(score), text) << score;
}

std::string Row(const std::string& name, int rank, int kivets, int game, int total) {
    return "{\"user_name\": \"" + name + "\", \"ranks\": " + std::to_string(rank) +
           ", \"kivets_score\": " + std::to_string(kivets) + ", \"game_score\": " + std::to_string(game) +
           ", \"total_score\": " + std::to_string(total) + "}";
}
// The player's own entry is a full row as well, with only its rank of interest here. A rank of 0
// stands for no rank and is shown as "--".
std::string Board(const std::vector<std::string>& rows, int ownRank) {
    std::string list;
    for (const std::string& row : rows)
        list += (list.empty() ? "" : ", ") + row;
    return "{\"message\": \"ok\", \"data\": {\"leaderboard\": [" + list +
           "], \"user_rank\": " + Row("pemain01", ownRank, 0, 0, 0) + "}}";
}

class LeaderboardTest : public MenuFixture {
protected:
    /// A server client for `server`, requests sent under `path`.
    void Connect(engine::test::TestHttpServer& server, const std::string& path = "") {
        // The client is added first because ServerApi is built on it. The player's name is set
        // here too, as it is sent as user_name with the board requests.
        auto& http = rt.AddService<engine::HttpClient>(rt);
        ServerSettings settings = ServerSettings::Builtin();
        settings.baseUrl = server.Url(path);
        rt.AddService<ServerApi>(http, settings);
        master->playerData->playerName = "pemain01";
    }
    /// Steps frames, letting transfers progress, until `done` holds (bounded in wall time).
    bool StepUntil(const std::function<bool()>& done) {
        auto* http = rt.FindService<engine::HttpClient>();
        return test::StepUntil(done, [&] {
            // Waits up to 20 ms of real time for the transfer and then steps one frame of 1/60
            // second. Stepping alone would run through many frames before a real socket could
            // answer.
            if (http) http->WaitForActivity(std::chrono::milliseconds(20));
            rt.Step(1.0 / 60);
        });
    }
    void OpenBoards() {
        Press("Canvas/MainPanel/Leaderboard", 0);
        Wait(0.8);
        board = engine::UIQuery::Find<LeaderboardMasterController>(rt, kPanel);
        ASSERT_NE(board, nullptr);
    }
    /// The bodies of the board requests the server read so far.
    static std::vector<std::string> BoardRequests(const engine::test::TestHttpServer& server) {
        // Entering the menu sends a progress report to the same path. Matching the start of the
        // number, cid=3000, takes in both boards, 30003 and 30004.
        std::vector<std::string> bodies;
        for (const auto& r : server.Requests())
            if (r.path == "/API" && r.body.find("cid=3000") != std::string::npos) bodies.push_back(r.body);
        return bodies;
    }
    bool BothReady() const { return board && board->monthlyReady && board->grandReady; }
    std::vector<std::string> Names(const std::string& tab) const {
        std::vector<std::string> names;
        // Rows from an earlier opening may still be children while marked destroyed, so they are
        // passed over.
        for (engine::GameObject* row : rt.Find(std::string(kPanel) + "/" + tab + "/Rows")->children())
            if (!row->IsDestroyed()) names.push_back(row->GetComponent<LeaderboardItemBehaviour>()->userName->text());
        return names;
    }
    std::string Text(const std::string& path) const {
        return engine::UIQuery::Text(rt, std::string(kPanel) + "/" + path).value_or("<none>");
    }

    LeaderboardMasterController* board = nullptr;
};

TEST_F(LeaderboardTest, BoardsFromTheServerWithOwnRanksAndOneRowPerEntry) {
    engine::test::TestHttpServer server;
    server.SetResponder([](const engine::test::ReceivedRequest& request) -> std::optional<std::pair<int, std::string>> {
        if (request.path != "/API") return std::nullopt;
        if (request.body.find("cid=30003") != std::string::npos)
            return std::make_pair(200, Board({Row("andi", 1, 1234567, 1000, 1235567), Row("budi", 2, 0, 5, 5),
                                              Row("pemain01", 3, 10, 0, 10)},
                                             3));
        // Answers whatever is not the monthly board, so the overall board is empty with rank 0.
        return std::make_pair(200, Board({}, 0));
    });
    Connect(server);
    EnterMenu();
    OpenBoards();
    ASSERT_TRUE(StepUntil([&] { return BothReady(); }));
    Frames(2);

    const std::vector<std::string> bodies = BoardRequests(server);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_THAT(bodies,
                ::testing::UnorderedElementsAre(::testing::HasSubstr("cid=30003"), ::testing::HasSubstr("cid=30004")));
    EXPECT_THAT(bodies[0], ::testing::HasSubstr("user_name=pemain01"));

    EXPECT_EQ(Names("Monthly"), (std::vector<std::string>{"andi", "budi", "pemain01"}));
    EXPECT_EQ(Text("Monthly/YourRank"), "3");
    EXPECT_TRUE(Names("Overall").empty());  // an empty board
    EXPECT_EQ(Text("Overall/YourRank"), "--");
    EXPECT_TRUE(Shown(std::string(kPanel) + "/Monthly"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "/Overall"));
    EXPECT_EQ(curtain.back(), 1);

    const auto* first =
        rt.Find(std::string(kPanel) + "/Monthly/Rows")->children()[0]->GetComponent<LeaderboardItemBehaviour>();
    EXPECT_EQ(first->rank->text(), "1");
    EXPECT_EQ(first->kivetsScore->text(), "1,234,567");
    EXPECT_EQ(first->gameScore->text(), "1,000");
    EXPECT_FALSE(first->background->activeSelf());  // odd rank
    EXPECT_FALSE(first->award->gameObject().activeSelf());
    const auto* second =
        rt.Find(std::string(kPanel) + "/Monthly/Rows")->children()[1]->GetComponent<LeaderboardItemBehaviour>();
    EXPECT_EQ(second->kivetsScore->text(), "0");
    EXPECT_TRUE(second->background->activeSelf());  // even rank

    Press(std::string(kPanel) + "/Tabs/Overall", 0);
    EXPECT_TRUE(Shown(std::string(kPanel) + "/Overall"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "/Monthly"));

    // A second opening asks again and shows each row once.
    Press(std::string(kPanel) + "/Back");
    OpenBoards();
    // The request count is part of the condition because the ready flags alone could still be
    // those of the first opening. Two boards asked for twice make four.
    ASSERT_TRUE(StepUntil([&] { return BothReady() && BoardRequests(server).size() == 4; }));
    Frames(2);
    EXPECT_EQ(Names("Monthly").size(), 3u);
    EXPECT_TRUE(Shown(std::string(kPanel) + "/Monthly"));
}

TEST_F(LeaderboardTest, AFailedBoardStaysEmptyAndIsLogged) {
    engine::test::TestHttpServer server;
    server.SetResponder([](const engine::test::ReceivedRequest& request) -> std::optional<std::pair<int, std::string>> {
        if (request.path != "/API") return std::nullopt;
        if (request.body.find("cid=30004") != std::string::npos) return std::make_pair(500, std::string("down"));
        if (request.body.find("cid=30003") != std::string::npos) return std::make_pair(200, std::string("[not json"));
        return std::nullopt;
    });
    Connect(server);
    EnterMenu();
    OpenBoards();
    ASSERT_TRUE(StepUntil([&] { return BothReady(); }));
    EXPECT_TRUE(rt.log().Contains("DEBUG REQUEST ERROR: HTTP 500"));
    // An answer that is not a board counts as a failure too.
    EXPECT_EQ(std::count_if(rt.log().Lines().begin(), rt.log().Lines().end(),
                            [](const engine::LogLine& line) { return line.text.starts_with("DEBUG REQUEST ERROR: "); }),
              2);
    EXPECT_TRUE(Names("Monthly").empty());
    EXPECT_TRUE(Names("Overall").empty());
    EXPECT_EQ(Text("Overall/YourRank"), "--");
    EXPECT_EQ(curtain.back(), 1);
}

TEST_F(LeaderboardTest, TheCurtainOpensOnceBothBoardsHaveAnsweredInEitherOrder) {
    // Requests that the server holds open, so the answers come only as the test hands them over.
    engine::test::TestHttpServer server;
    Connect(server, "/hang");
    EnterMenu();
    for (const int first : {LeaderboardMasterController::kMonthly, LeaderboardMasterController::kOverall}) {
        SCOPED_TRACE(first);
        OpenBoards();
        ASSERT_FALSE(BothReady());
        // The boards are numbered 0 and 1, so this gives the other one. The loop lets each of them
        // answer first once.
        const int second = 1 - first;
        // Drops what opening the panel posted, so that the single 1 expected below can only come
        // from the second answer. A curtain opened after the first, or twice, would fail.
        curtain.clear();
        board->BoardAnswered(first, LeaderboardResponse::Parse(Board({Row("andi", 1, 5, 5, 10)}, 0)));
        EXPECT_TRUE(curtain.empty());
        board->BoardAnswered(second, ParseResult<LeaderboardResponse>::Fail("timed out"));
        EXPECT_EQ(curtain, std::vector<int>{1});
        EXPECT_TRUE(rt.log().Contains("DEBUG REQUEST ERROR: timed out"));
        EXPECT_EQ(Names(first == 0 ? "Monthly" : "Overall"), std::vector<std::string>{"andi"});
        EXPECT_TRUE(Names(second == 0 ? "Monthly" : "Overall").empty());
        EXPECT_TRUE(Shown(std::string(kPanel) + "/Monthly"));
        Press(std::string(kPanel) + "/Back");
    }
}

// Connect is not called, so there is no ServerApi to ask. Both boards must still be marked ready,
// or the curtain would stay closed over the panel.
TEST_F(LeaderboardTest, WithoutAServerBothBoardsFailAndTheCurtainStillOpens) {
    EnterMenu();
    OpenBoards();
    Frames(3);
    EXPECT_TRUE(BothReady());
    EXPECT_TRUE(rt.log().Contains("DEBUG REQUEST ERROR: no server client"));
    EXPECT_EQ(curtain.back(), 1);
    EXPECT_TRUE(Shown(std::string(kPanel) + "/Monthly"));
}

}  // namespace
}  // namespace vexor::testing
