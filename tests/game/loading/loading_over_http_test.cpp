#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/promoter_server.h"
#include "server/server_clock.h"
#include "tests/game/loading/loading_fixture.h"

namespace vexor::testing {
namespace {

/// The loading scene against the reference server, which serves the built content under "/content/".
class LoadingOverHttp : public LoadingSceneFixture {
protected:
    void StartServer(int port = 0) {
        server::ServerOptions options;
        options.settings.apiKey = std::string(64, 'k');
        options.settings.idTokenSecret = "loading-test-secret";
        options.databaseFile = temp / "promoter.db";
        options.contentFolder = content.built;
        promoter = std::make_unique<server::PromoterServer>(options, clock, [](std::string_view) {});
        std::string error;
        ASSERT_TRUE(promoter->Start(port, &error)) << error;
    }

    server::MachineServerClock clock;
    std::unique_ptr<server::PromoterServer> promoter;
};

TEST_F(LoadingOverHttp, DownloadsFromTheServerAndRetriesOnceItIsBack) {
    ASSERT_TRUE(content.Build().ok);
    StartServer();
    const int port = promoter->Port();
    Open(32 * 1024 * 1024, promoter->BaseAddress() + "/content");
    ASSERT_TRUE(Go("MainMenu_Scene"));
    EXPECT_TRUE(master->checkedUpdate[0]);
    EXPECT_EQ(Registry("Shared"), "pose");
    EXPECT_TRUE(std::filesystem::exists(CacheFile("MainMenu_Scene", "MenuThing")));

    // The server goes away: the level's groups cannot be downloaded, from the menu there is a way back.
    Enter("MainMenu_Scene");
    promoter.reset();
    EXPECT_FALSE(Go("VexorCoreGame_Level1"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().questionID, 1);
    EXPECT_EQ(dialogs.back().informationText,
              "Maaf koneksi Internet Kamu terganggu, tekan Retry untuk mendownload ulang.");
    EXPECT_EQ(dialogs.back().buttonBText, "Cancel");
    EXPECT_FALSE(master->checkedUpdate[3]);

    // Back on the same address, the retry gets through.
    StartServer(port);
    Clear();
    Answer(0);
    ASSERT_TRUE(RunUntilSettled("VexorCoreGame_Level1"));
    EXPECT_TRUE(master->checkedUpdate[3]);
    EXPECT_EQ(Registry("Level1Map"), "level1");
}

}  // namespace
}  // namespace vexor::testing
