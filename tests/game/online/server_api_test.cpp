/*
 * Checks the requests the game sends to its server, from the form fields of each command to what
 * arrives over the wire. The form tests need no network: they encode the fields and compare the
 * body text. The ServerApiTest fixture runs a local HTTP server and a real client, and steps the
 * runtime until an operation is done; only then do the tests read its result and the requests the
 * server recorded.
 */
#include "game/online/server_api.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/runtime.h"
#include "engine/web/http_client.h"
#include "tests/engine/web/test_http_server.h"
#include "tests/support/step_until.h"

namespace vexor {
namespace {

using engine::FormFields;

struct FormCase {
    const char* command;
    FormFields form;
    const char* body;
};

TEST(ServerApiFormsTest, EachCommandSendsItsFieldsInOrder) {
    const auto born = *engine::DateTime::TryCreate(2014, 3, 1);
    // An empty gID or token drops its field altogether instead of sending it empty, so LoginForm
    // has four shapes. In the 20003 row each | of the summary is sent as %7C.
    const FormCase cases[] = {
        {"10001 user name", RegisterUserNameForm("Rina", 12), "cid=10001&user_name=Rina&app_version=12"},
        {"10001 competition", RegisterCompetitionForm("g-77", "Rina", "tok.en", born, 12),
         "cid=10001&user_gids=g-77&user_name=Rina&user_token=tok.en&user_born=2014-03-01&app_version=12&"
         "is_contestan=1"},
        {"10002 with both", LoginForm("Rina", "g-77", 12, "tok"),
         "cid=10002&user_name=Rina&user_gids=g-77&app_version=12&user_token=tok"},
        {"10002 without gID", LoginForm("Rina", "", 12, "tok"),
         "cid=10002&user_name=Rina&app_version=12&user_token=tok"},
        {"10002 without token", LoginForm("Rina", "g-77", 12, ""),
         "cid=10002&user_name=Rina&user_gids=g-77&app_version=12"},
        {"10002 name only", LoginForm("Rina", "", 12, ""), "cid=10002&user_name=Rina&app_version=12"},
        {"20001", RegisterKivetForm("k3y", "Rina", "VXR_BLAZE"),
         "cid=20001&user_key=k3y&user_name=Rina&user_kivet=VXR_BLAZE"},
        {"20002", SendScoreForm("g-77", "acc", 3, 15000, 12),
         "cid=20002&user_gids=g-77&user_token=acc&game_id=3&user_score=15000&app_version=12"},
        {"20003", ProgressSummaryForm("Rina", "appVersion_12|map00_0_0_0_0_0|", "KEY"),
         "cid=20003&user_name=Rina&level_id=appVersion_12%7Cmap00_0_0_0_0_0%7C&api_key=KEY"},
        {"30003", MonthlyLeaderboardForm("Rina"), "cid=30003&user_name=Rina"},
        {"30004", OverallLeaderboardForm("Rina"), "cid=30004&user_name=Rina"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::EncodeForm(c.form), c.body) << c.command;
}

TEST(ServerApiFormsTest, AUserNameWithSymbolsSpacesAndLettersBeyondAsciiIsSentByteExact) {
    // A space becomes +, so a real plus has to go out as %2B. Letters beyond ASCII go out as their
    // UTF-8 bytes: ê is %C3%AA and Ñ is %C3%91.
    EXPECT_EQ(engine::EncodeForm(RegisterUserNameForm("& = + % Sêno Ñ", 4)),
              "cid=10001&user_name=%26+%3D+%2B+%25+S%C3%AAno+%C3%91&app_version=4");
}

TEST(ServerApiFormsTest, ReadsTheVersionFile) {
    struct Case {
        const char* body;
        int version;  // -1: refused
    };
    // White space around the number is dropped but not accepted inside it, so "12 13" is refused.
    // Signs are refused, even in +3, and 99999999999 does not fit a 32-bit int.
    const Case cases[] = {
        {"12", 12}, {"12\n", 12}, {" \t7\r\n", 7}, {"0", 0},    {"", -1},    {"\n", -1},          {"-3", -1},
        {"+3", -1}, {"1.5", -1},  {"12 13", -1},   {"v12", -1}, {"12a", -1}, {"99999999999", -1}, {"<html>", -1},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseVersionFile(c.body);
        // A negative number can mark refusal in the table because no accepted body gives one.
        if (c.version < 0) {
            EXPECT_FALSE(parsed) << '"' << c.body << '"';
            EXPECT_FALSE(parsed.error().empty());
        } else {
            ASSERT_TRUE(parsed) << '"' << c.body << "\": " << parsed.error();
            EXPECT_EQ(*parsed, c.version);
        }
    }
}

// Member order matters: http refers to a service that runtime owns, and api takes its address from
// the port of server, so all three must be constructed before api.
class ServerApiTest : public ::testing::Test {
protected:
    ServerSettings Settings() const {
        ServerSettings settings = ServerSettings::Builtin();
        // The server's port is known only at run time, so the built-in address is replaced while
        // the other settings, api_key among them, stay.
        settings.baseUrl = "http://127.0.0.1:" + std::to_string(server.port());
        return settings;
    }
    // A failed ASSERT in here returns from this helper only; the test that called it goes on.
    void StepUntilDone(const std::shared_ptr<engine::HttpOperation>& op) {
        // Each round gives the network a short wait instead of spinning, then steps the runtime by
        // one frame so that the operation can move on.
        ASSERT_TRUE(test::StepUntil([&] { return op->IsDone(); }, [&] {
            http.WaitForActivity(std::chrono::milliseconds(20));
            runtime.Step(1.0 / 60);
        }));
    }

    engine::Runtime runtime;
    engine::test::TestHttpServer server;
    engine::HttpClient& http = runtime.AddService<engine::HttpClient>(runtime);
    ServerApi api{http, Settings()};
};

TEST_F(ServerApiTest, PostsFormsToTheApiPathAndGetsTheVersionFile) {
    server.Answer("/API", 200, "{}");
    server.Answer("/version.txt", 200, "9\n");
    auto post = api.Post(api.ProgressSummary("Rina", "appVersion_9|"));
    auto version = api.GetVersion();
    StepUntilDone(post);
    StepUntilDone(version);
    EXPECT_TRUE(post->Succeeded());
    ASSERT_TRUE(version->Succeeded());
    EXPECT_EQ(*ParseVersionFile(version->body()), 9);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both requests were under way at once, so either may have arrived first. Sorting by path
    // fixes the order: A comes before v in ASCII, so /API is first.
    std::sort(requests.begin(), requests.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/API");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "cid=20003&user_name=Rina&level_id=appVersion_9%7C&api_key=" + api.settings().api_key);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, "/version.txt");
}

TEST_F(ServerApiTest, UsesTheTimeoutsOfItsSettings) {
    // The client's own default would wait 30 s; the server settings end the request after two seconds (time
    // enough for the server to have read it on a loaded machine).
    ServerSettings settings = Settings();
    settings.timeoutSeconds = 2;
    // The base address has a path of its own, so the request goes to /hang/API, which also shows
    // that the API path is appended to it.
    settings.baseUrl = server.Url("/hang");
    ServerApi hanging(http, settings);
    auto op = hanging.Post(MonthlyLeaderboardForm("Rina"));
    StepUntilDone(op);
    // A status of 0 shows that the operation ended without an HTTP answer.
    EXPECT_EQ(op->statusCode(), 0);
    EXPECT_FALSE(op->Succeeded());
    // The request did reach the server, so it was the wait for the answer that ran out, not the
    // attempt to connect.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/hang/API");
}

TEST_F(ServerApiTest, RefusesUnusableSettings) {
    ServerSettings settings = Settings();
    // Five letters are not a valid key, so the constructor throws before anything can be sent.
    settings.api_key = "short";
    EXPECT_THROW(ServerApi(http, settings), std::invalid_argument);
}

}  // namespace
}  // namespace vexor
