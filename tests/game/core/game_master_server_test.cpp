/*
 * Drives the game master's score and kivet sends against a loopback HTTP server, then compares the
 * request bodies that arrived and the text left in the information window. A test scripts the
 * server through `answer`, starts a send as a routine and steps the runtime until it ends. Button
 * presses are imitated by posting a notification, and a retry press resends from what the game
 * master kept after the failure. The server's request list is never emptied, so later checks also
 * see earlier sends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/ui/ui_query.h"
#include "engine/web/http_client.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/online/server_api.h"
#include "game/progress/character_list.h"
#include "game/progress/save_data_manager.h"
#include "tests/engine/web/closed_port.h"
#include "tests/engine/web/test_http_server.h"
#include "tests/support/step_until.h"

namespace vexor::testing {
namespace {

/// The value of `key` in a form body.
std::string Field(const std::string& body, const std::string& key) {
    // Matches `key=` at the start of each pair, so `user` does not match `user_key=...`. In
    // `cid=20002&game_id=7`, looking for `game_id`, the first pair ends at 9, the next starts at
    // 10 and yields `7`. Nothing is percent-decoded, and a missing key looks the same as an empty
    // value.
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
        start = end + 1;
    }
    return "";
}

/// A game master talking to a scripted loopback server, with the scene's information window.
class ScoreSends : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id keep test processes running side by side out of each other's
        // folders; the removal below clears what an earlier run with the same id left behind.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-send-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        rt.AddService<engine::Calendar>(rt.clock()).SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        http = &rt.AddService<engine::HttpClient>(rt);
        ServerSettings settings = ServerSettings::Builtin();
        // Called from SetUp rather than a constructor, so an override in a derived fixture takes
        // effect.
        settings.baseUrl = BaseUrl();
        rt.AddService<ServerApi>(*http, settings);
        server.SetResponder([this](const engine::test::ReceivedRequest& request)
                                -> std::optional<std::pair<int, std::string>> {
            if (request.path != "/API") return std::nullopt;
            return answer(request.body);
        });
        InformationWindowBehaviour::Build(rt, nullptr);
        engine::GameObject* object = rt.CreateGameObject("GameMaster");
        auto* saves = object->AddComponent<SaveDataManager>();
        gm = object->AddComponent<GameMaster>();
        gm->saveManager = saves;
        // The save is read by a routine in later frames, not when the component is added. Without
        // these steps `playerData` could still be null when its fields are set below.
        RunFrames(4);
        std::string error;
        auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), &error);
        ASSERT_TRUE(data) << error;
        for (const auto& c : data->characterDatas) gm->characterDatas.emplace(c.charCID, c);
        gm->characterDatasLoaded = true;
        gm->playerData->gID = "player-1";
        gm->playerData->playerName = "Budi";
        gm->accessToken = "token-abc";
        gm->userKey = "key-xyz";
    }
    void TearDown() override {
        gm = nullptr;
        DvNotificationCenter::instance().Reset();
        // The log belongs to `rt`, which dies with the fixture, while the center lives on; a
        // pointer left here would dangle in the next test.
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }
    virtual std::string BaseUrl() { return server.Url(""); }
    // Each frame waits up to 2 ms of real time for network activity, then advances the game by
    // 0.05 s, so three frames are 0.15 s of game time.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            if (http) http->WaitForActivity(std::chrono::milliseconds(2));
            rt.Step(0.05);
        }
    }
    /// Steps until the routine is over.
    void Run(engine::RoutineHandle handle) {
        ASSERT_TRUE(RunUntil([&] { return !rt.routines().IsRunning(handle); }));
    }
    /// Steps frames until `condition` holds. The answer travels over loopback, so the bound is wall time.
    template <class Condition>
    bool RunUntil(Condition condition) {
        return test::StepUntil(condition, [this] { RunFrames(1); });
    }
    /// Steps until the game master's routine `name` (started by an answer) is over.
    void RunNamed(std::string_view name) {
        // For routines the game master starts itself, where the test holds no handle. 400 frames
        // are 20 s of game time. With no such routine running it passes at once, so the press that
        // starts one must come first.
        for (int i = 0; i < 400 && rt.routines().IsRunningNamed(gm, name); ++i)
            RunFrames(1);
        ASSERT_FALSE(rt.routines().IsRunningNamed(gm, name));
    }
    std::string WindowText() {
        return engine::UIQuery::Text(rt, "InformationWindow/Window/Text").value_or("");
    }
    // Keeps score sends only, told apart by cid 20002; kivet sends carry 20001. The ids come in
    // the order of the server's list.
    std::vector<std::string> SentGameIds() {
        std::vector<std::string> ids;
        for (const auto& r : server.Requests())
            if (r.path == "/API" && Field(r.body, "cid") == "20002") ids.push_back(Field(r.body, "game_id"));
        return ids;
    }
    // The first number says which question is answered, the second which button: after a failed
    // single send {51, 0} retries and {51, 1} cancels, while a failed level-end send uses 52.
    void Answer(DvIntPair pair) {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE, this,
                                                          DvPayload(pair));
    }

    std::filesystem::path folder;
    engine::test::TestHttpServer server;
    std::function<std::pair<int, std::string>(const std::string&)> answer = [](const std::string&) {
        return std::pair<int, std::string>{200, "{}"};
    };
    engine::Runtime rt;
    engine::HttpClient* http = nullptr;
    GameMaster* gm = nullptr;
};

TEST_F(ScoreSends, MissingRegistrationOrTokenShowsItsCodeAndSendsNothing) {
    struct Case {
        const char* gid;
        const char* token;
        const char* text;
    };
    // Spaces alone count as missing. Each row breaks one requirement and keeps the other filled,
    // so the code shown can be tied to its cause.
    for (const Case c : {Case{"", "t", "Kamu harus terdaftar dalam kompetisi untuk mengirimkan score. CODE: ER01"},
                         Case{"  ", "t", "Kamu harus terdaftar dalam kompetisi untuk mengirimkan score. CODE: ER01"},
                         Case{"p", " ", "Gagal menghubungi server. Pastikan kamu terkoneksi dengan internet ketika "
                                        "mulai bermain. CODE: ER02"}}) {
        gm->playerData->gID = c.gid;
        gm->accessToken = c.token;
        Run(gm->StartRoutine(gm->SendScoreToServer(17, 120)));
        EXPECT_EQ(WindowText(), c.text);
        EXPECT_EQ(gm->tempGameID, -1);
        EXPECT_TRUE(SentGameIds().empty());
    }
}

TEST_F(ScoreSends, AnswersMapToTheirWindows) {
    struct Case {
        int status;
        const char* text;
        bool keepsTemps;
    };
    // 404 is final, like 200: the score is dropped. 403 and 500 keep it for a retry. 403 has the
    // fixed code ER03, while 500 puts the status itself into the code. The texts are compared
    // exactly, and their spacing around the line breaks differs.
    const Case cases[] = {
        {200, "Score berhasil terkirim", false},
        {404,
         "Waktu bermain kamu sudah melebihi jam 10 malam, skor - mu tidak dihitung oleh sistem. Saatnya kamu "
         "istirahat!",
         false},
        {403, "Gagal mengirimkan score.\n Pastikan kamu terhubung dengan internet. \n \n CODE: ER03", true},
        {500, "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.\n \n CODE: ER500", true},
    };
    for (const auto& c : cases) {
        answer = [status = c.status](const std::string&) { return std::pair<int, std::string>{status, "x"}; };
        Run(gm->StartRoutine(gm->SendScoreToServer(18, 77)));
        EXPECT_EQ(WindowText(), c.text) << c.status;
        EXPECT_EQ(gm->tempGameID, c.keepsTemps ? 18 : -1) << c.status;
    }
    const auto last = server.Requests().back();
    EXPECT_EQ(last.body, "cid=20002&user_gids=player-1&user_token=token-abc&game_id=18&user_score=77&app_version=1");
}

TEST_F(ScoreSends, RetryAfterARefusalRepeatsTheSameScore) {
    int calls = 0;
    answer = [&calls](const std::string&) { return std::pair<int, std::string>{++calls == 1 ? 403 : 200, ""}; };
    Run(gm->StartRoutine(gm->SendScoreToServer(19, 300)));
    ASSERT_TRUE(engine::UIQuery::IsShown(rt, "InformationWindow/Window/Buttons/A"));
    Answer({51, 1});  // CANCEL: nothing more.
    RunFrames(3);
    EXPECT_EQ(SentGameIds().size(), 1u);
    // CANCEL did not drop the kept score, so a later retry press still finds game 19 with 300
    // points and sends it.
    Answer({51, 0});
    RunUntil([&] { return WindowText() == "Score berhasil terkirim"; });
    EXPECT_EQ(WindowText(), "Score berhasil terkirim");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, requests[1].body);
}

/// The server's address names a port nobody listens on.
class ScoreSendsWithoutServer : public ScoreSends {
protected:
    std::string BaseUrl() override { return "http://127.0.0.1:" + std::to_string(engine::test::ClosedLoopbackPort()); }
};

TEST_F(ScoreSendsWithoutServer, AConnectionThatFailsShowsCodeZero) {
    Run(gm->StartRoutine(gm->SendScoreToServer(17, 5)));
    // Without a connection there is no HTTP status, so 0 stands in its place and gets the same
    // wording as a 500 answer, with the number after `ER`.
    EXPECT_EQ(WindowText(), "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.\n \n CODE: ER0");
}

TEST_F(ScoreSends, LevelEndRetriesOnlyTheFailedBossSlot) {
    gm->coreMapStatus.bossScore = {100, 200, 300};
    bool slotOneFails = true;
    // Boss ids are level id + 1 + slot, so level 5 has 6, 7 and 8, and slot one is 7. The flag is
    // captured by reference so that the retry can succeed later.
    answer = [&slotOneFails](const std::string& body) {
        const bool fail = slotOneFails && Field(body, "game_id") == "7";
        return std::pair<int, std::string>{fail ? 500 : 200, ""};
    };
    Run(gm->StartRoutine(gm->MainGameSendScoreToServer(5, 999)));
    // A failed slot does not stop the run: 8 and then the level's own score still go out.
    EXPECT_EQ(SentGameIds(), (std::vector<std::string>{"6", "7", "8", "5"}));
    EXPECT_EQ(WindowText(), "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.");
    EXPECT_EQ(gm->mainGameErrorList, (std::array<bool, 4>{false, true, false, false}));
    slotOneFails = false;
    Answer({52, 0});
    RunUntil([&] { return WindowText() == "Score berhasil terkirim"; });
    EXPECT_EQ(WindowText(), "Score berhasil terkirim");
    // The retry adds just one request, for the slot marked true in the error list.
    EXPECT_EQ(SentGameIds(), (std::vector<std::string>{"6", "7", "8", "5", "7"}));
    EXPECT_FALSE(gm->isSendScoreRetry);
    EXPECT_EQ(gm->tempGameID, -1);
}

/// A retry that ends without success, by the night closing or by CANCEL on its window, leaves nothing behind: the
/// next level's send sends all of its own scores.
TEST_F(ScoreSends, AnEndedRetryLeavesTheNextLevelSendWhole) {
    struct Case {
        const char* name;
        int retryStatus;      ///< The retried level score's answer.
        DvIntPair thenPress;  ///< What the player presses on the window the retry ends with.
        const char* retryWindow;
    };
    const Case cases[] = {
        {"night closing",
         404,
         {50, 0},
         "Waktu bermain kamu sudah melebihi jam 10 malam, skor - mu tidak dihitung oleh sistem. Saatnya kamu "
         "istirahat!"},
        {"failed again, then cancel",
         500,
         {52, 1},
         "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int levelStatus = 500;
        // Only the level score can fail here, as boss ids 6 to 8 get 200. A retry therefore
        // resends id 5 alone and is answered with whatever `levelStatus` holds by then.
        answer = [&levelStatus](const std::string& body) {
            return std::pair<int, std::string>{Field(body, "game_id") == "5" ? levelStatus : 200, ""};
        };
        gm->coreMapStatus.bossScore = {10, 20, 30};
        Run(gm->StartRoutine(gm->MainGameSendScoreToServer(5, 999)));
        ASSERT_EQ(WindowText(), "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.");

        levelStatus = c.retryStatus;
        Answer({52, 0});
        RunNamed("MainGameSendScoreToServer");
        EXPECT_EQ(WindowText(), c.retryWindow);
        Answer(c.thenPress);
        EXPECT_FALSE(gm->isSendScoreRetry);

        // The request list grows across both cases: it holds 5 sends here in the first (6, 7, 8, 5
        // and the retried 5) and 14 in the second. Only what follows this mark belongs to the next
        // level.
        const std::size_t before = SentGameIds().size();
        gm->coreMapStatus.bossScore = {1, 2, 3};
        // A retry flag left over would limit this send to slots that failed before; instead all
        // three bosses of level 9 and then 9 itself must arrive.
        Run(gm->StartRoutine(gm->MainGameSendScoreToServer(9, 444)));
        const auto ids = SentGameIds();
        EXPECT_EQ(std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end()),
                  (std::vector<std::string>{"10", "11", "12", "9"}));
        EXPECT_EQ(Field(server.Requests().back().body, "user_score"), "444");
        EXPECT_EQ(WindowText(), "Score berhasil terkirim");
    }
}

TEST_F(ScoreSends, NightClosingOnTheLevelScoreLeavesNoFlag) {
    answer = [](const std::string& body) {
        return std::pair<int, std::string>{Field(body, "game_id") == "1" ? 404 : 500, ""};
    };
    Run(gm->StartRoutine(gm->MainGameSendScoreToServer(1, 50)));
    EXPECT_EQ(WindowText(),
              "Waktu bermain kamu sudah melebihi jam 10 malam, skor - mu tidak dihitung oleh sistem. Saatnya kamu "
              "istirahat!");
    // All four entries must be false: a closed night is not a failure to be retried.
    EXPECT_EQ(gm->mainGameErrorList, (std::array<bool, 4>{}));
}

TEST_F(ScoreSends, MakerModeSendsNothing) {
    gm->dravimoorMode = true;
    Run(gm->StartRoutine(gm->SendScoreToServer(17, 1)));
    Run(gm->StartRoutine(gm->MainGameSendScoreToServer(1, 1)));
    Run(gm->StartRoutine(gm->SendKivetsToServer("VXR_NOVA")));
    // Extra frames give a request that slipped out time to reach the server before the list is
    // checked.
    RunFrames(3);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(WindowText(), "");
}

TEST_F(ScoreSends, KivetSendAppendsTheScanValue) {
    gm->ShowInfoWindow(0, "Kamu berhasil", false);
    Run(gm->StartRoutine(gm->SendKivetsToServer("BOS_MORDAK")));
    // The kivet is sent as BOS_MORDAK, but its points come from the entry BOS_MORDAK_A.
    const int value = gm->characterDatas.at("BOS_MORDAK_A").charScanVal;
    EXPECT_EQ(WindowText(), "Kamu berhasil\n\nKivets mu telah berhasil didaftarkan!\nKamu mendapatkan score sebesar " +
                                std::to_string(value) + " poin.");
    EXPECT_EQ(server.Requests().back().body, "cid=20001&user_key=key-xyz&user_name=Budi&user_kivet=BOS_MORDAK");
    answer = [](const std::string&) { return std::pair<int, std::string>{403, ""}; };
    Run(gm->StartRoutine(gm->SendKivetsToServer("VXR_NOVA")));
    EXPECT_TRUE(rt.log().Contains("DEBUG: error mengirim kivets"));
}

}  // namespace
}  // namespace vexor::testing
