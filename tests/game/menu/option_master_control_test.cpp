/*
 * Tests the options panel with its hidden press sequence, and the master panel that changes the
 * player's progress. The fixture starts a real GameMaster, whose dravimoorMode and playerData are
 * the state the panels share with the tests. Options builds a panel by hand with a fixed sequence,
 * while the last test takes the standard panel and presses its buttons by path. Because the
 * sequence runs against a countdown, the gaps between presses matter, and Wait turns them into
 * small fixed steps. Posts to the bus are collected in paramPosts and curtain.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/master_panel_control.h"
#include "game/menu/option_master_control.h"
#include "game/progress/save_data_manager.h"
#include "tests/game/menu/bus_fixture.h"

namespace vexor::testing {
namespace {

using P = MakerPress;

/// A running game master (with a temporary data folder) and an options panel with its parts.
class OptionsTest : public BusFixture {
protected:
    void SetUp() override {
        // The base class sets up first, since the observers below are added to the bus it prepares
        // for each test.
        BusFixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-options-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        bus.AddObserver(DvHandler::Of<&OptionsTest::OnParam>(this), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
        bus.AddObserver(DvHandler::Of<&OptionsTest::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        rt.AddService<engine::Calendar>(rt.clock()).SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        device = &rt.AddService<engine::Device>();
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        // The tests use the instance and its player data without checking them, so a failed start
        // has to stop here.
        ASSERT_NE(GameMaster::instance, nullptr);
        ASSERT_TRUE(GameMaster::instance->playerData);
    }
    void TearDown() override {
        BusFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Keeps only whether the payload was empty, because the registration post is expected to carry
    // none.
    void OnParam(DvSender, const DvPayload& e) { paramPosts.push_back(e.IsEmpty()); }
    void OnCurtain(DvSender, const DvPayload& e) { curtain.push_back(e.ValueOr(-1)); }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            rt.Step(dt);
    }
    /// Runs frames of 0.05 s for `seconds` (a single long frame would be cut to the longest game step).
    void Wait(double seconds) {
        // Adding 0.5 rounds to the nearest frame count. For 0.95 s the division can come out just
        // below 19, and a plain cast would then run 18 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i)
            rt.Step(0.05);
    }
    /// The options panel, started (its first frame run).
    OptionMasterControl* Options() {
        engine::GameObject* root = rt.CreateGameObject("Options");
        auto* o = rt.Build([&] {
                        auto* c = root->AddComponent<OptionMasterControl>();
                        c->dravimoorPanel = rt.CreateGameObject("MakerPanel", root);
                        c->magicButtonPanel = rt.CreateGameObject("MagicButtons", root);
                        c->masterPanel = rt.CreateGameObject("MasterPanel", root)->AddComponent<MasterPanelControl>();
                        c->regisButton = rt.CreateGameObject("Register", root)->AddComponent<engine::UIButton>();
                        c->infoRegisterWindow = rt.CreateGameObject("RegisterWindow", root);
                        c->infoRegisterWindow->SetActive(false);
                        c->registerInfo =
                            rt.CreateGameObject("Info", c->infoRegisterWindow)->AddComponent<engine::UIText>();
                        // A fixed sequence keeps these tests independent of the one built into the
                        // game, which only the last test plays through.
                        c->sequence = MakerSequence::Parse("UP,UP,DOWN,DOWN,LEFT,RIGHT,LEFT,RIGHT,DONE,DONE");
                        return root;
                    })->GetComponent<OptionMasterControl>();
        Frames(1);
        return o;
    }
    // The gap follows every press, the last one included, so that time has already run when the
    // next call presses again.
    void Press(OptionMasterControl* o, std::initializer_list<P> presses, double gap = 0.5) {
        for (P p : presses) {
            o->Press(p);
            Wait(gap);
        }
    }
    bool Maker() const { return GameMaster::instance->dravimoorMode; }

    std::filesystem::path folder;
    engine::Device* device = nullptr;
    std::vector<bool> paramPosts;
    std::vector<int> curtain;
};

TEST_F(OptionsTest, TheTenPressesInTimeSwitchMakerModeOn) {
    auto* o = Options();
    // Starting the panel posts exactly one curtain update, with the value 1.
    EXPECT_EQ(curtain, std::vector<int>{1});
    EXPECT_TRUE(o->magicButtonPanel->activeSelf());
    EXPECT_FALSE(o->dravimoorPanel->activeSelf());
    EXPECT_FALSE(o->masterPanel->gameObject().activeSelf());

    // The sequence begins with UP, so neither of these can start it, and a press outside a running
    // sequence is no failure.
    Press(o, {P::DOWN, P::DONE});  // not the first press: ignored
    EXPECT_FALSE(o->inSequence);
    // Presses just under a second apart are always in time.
    Press(o, {P::UP, P::UP, P::DOWN, P::DOWN, P::LEFT, P::RIGHT, P::LEFT, P::RIGHT, P::DONE}, 0.95);
    // sequenceState counts the accepted presses. Nine are in, the mode is still off, and the tenth
    // arrives 0.95 s after the ninth.
    EXPECT_EQ(o->sequenceState, 9);
    EXPECT_FALSE(Maker());
    o->ButtonDONE();
    EXPECT_TRUE(Maker());
    EXPECT_TRUE(o->dravimoorPanel->activeSelf());
    EXPECT_FALSE(o->magicButtonPanel->activeSelf());
    EXPECT_TRUE(rt.log().Contains("SEQ 9"));
    EXPECT_TRUE(rt.log().Contains("->10"));
    // Five seconds are far longer than the time allowed between presses, so a countdown left
    // running after success would log a failure here.
    Wait(5);
    EXPECT_FALSE(rt.log().Contains("SEQ FAILED"));

    // Another panel in maker mode shows the maker panel from the start.
    auto* again = Options();
    // The mode is kept in the GameMaster and not in the panel, so a newly built panel finds it on.
    EXPECT_TRUE(again->dravimoorPanel->activeSelf());
    EXPECT_FALSE(again->magicButtonPanel->activeSelf());
}

TEST_F(OptionsTest, ALatePressOrAWrongPressStartsOver) {
    struct Case {
        const char* what;
        std::vector<P> presses;
        double lastGap;  ///< seconds before the final press
        P last;
    };
    // The late press is the correct fourth one, so only time can fail it. In the last case UP
    // comes where DOWN is due; it counts as a wrong press and does not begin a new sequence, which
    // is why the state is 0 and not 1.
    const Case cases[] = {
        {"late", {P::UP, P::UP, P::DOWN}, 2.1, P::DOWN},
        {"wrong direction", {P::UP, P::UP, P::DOWN}, 0.5, P::LEFT},
        {"wrong done", {P::UP, P::UP, P::DOWN, P::DOWN}, 0.5, P::DONE},
        {"first press again", {P::UP, P::UP}, 0.5, P::UP},
    };
    for (const Case& c : cases) {
        auto* o = Options();
        // Clearing the log ties the "SEQ FAILED" found below to this case and not to an earlier
        // one.
        rt.log().Clear();
        for (P p : c.presses) {
            o->Press(p);
            Wait(0.5);
        }
        // The loop has already waited 0.5 s after its last press, so only the rest is added: 1.6 s
        // for the late case and nothing for the others.
        Wait(c.lastGap - 0.5);
        o->Press(c.last);
        EXPECT_FALSE(o->inSequence) << c.what;
        EXPECT_EQ(o->sequenceState, 0) << c.what;
        EXPECT_EQ(o->cheatTiming, 0) << c.what;
        EXPECT_TRUE(rt.log().Contains("SEQ FAILED")) << c.what;
        // It starts over: the whole sequence from its first press now works.
        Press(o, {P::UP, P::UP, P::DOWN, P::DOWN, P::LEFT, P::RIGHT, P::LEFT, P::RIGHT, P::DONE, P::DONE});
        EXPECT_TRUE(Maker()) << c.what;
        // The mode outlives the panel, so it is switched off by hand. Left on, the next case would
        // pass its final check without a working sequence.
        GameMaster::instance->dravimoorMode = false;
        rt.DestroyImmediate(&o->gameObject());
    }
}

TEST_F(OptionsTest, TheCountdownEndsAnIdleSequenceOnce) {
    auto* o = Options();
    Press(o, {P::UP, P::UP});
    EXPECT_EQ(o->sequenceState, 2);
    // Together with the 0.5 s after the second press, this makes 2.6 s without input, past the
    // limit.
    Wait(2.1);
    EXPECT_FALSE(o->inSequence);
    Wait(3);
    int failures = 0;
    // Counts exact matches, since a search of the log could not tell one failure from several. The
    // three extra seconds above give a countdown that repeats time to show itself.
    for (const auto& line : rt.log().Lines())
        failures += line.text == "SEQ FAILED";
    EXPECT_EQ(failures, 1);
}

TEST_F(OptionsTest, AnUnusableSequenceRefusesEveryPress) {
    std::string error;
    // The parser asks for ten presses, a final DONE and known words only. Three presses, ten times
    // UP and the word NEXT each break one of these rules, and spaces around a word are accepted.
    EXPECT_FALSE(MakerSequence::Parse("UP,UP,DOWN", &error));
    EXPECT_EQ(error, "3 presses instead of ten");
    EXPECT_FALSE(MakerSequence::Parse("UP,UP,UP,UP,UP,UP,UP,UP,UP,UP", &error));
    EXPECT_EQ(error, "the last press must be DONE");
    EXPECT_FALSE(MakerSequence::Parse("UP,UP,UP,UP,UP,UP,UP,UP,UP,NEXT", &error));
    EXPECT_TRUE(MakerSequence::Parse(" UP, DOWN ,LEFT,RIGHT,UP,DOWN,LEFT,RIGHT,DONE,DONE"));
    ASSERT_TRUE(MakerSequence::Builtin()) << MakerSequence::BuiltinError();
    EXPECT_EQ(MakerSequence::Builtin()->presses.back(), P::DONE);

    auto* o = Options();
    // Without a sequence a press has nothing to be compared with, so it must log an error and
    // start nothing.
    o->sequence.reset();
    for (int i = 0; i < 10; ++i)
        o->ButtonDONE();
    EXPECT_FALSE(o->inSequence);
    EXPECT_FALSE(Maker());
    EXPECT_TRUE(rt.log().Contains("the hidden sequence is not usable", engine::LogLevel::Error));
}

TEST_F(OptionsTest, RegistrationButtonGoesToTheLoginOrShowsTheRegistration) {
    auto* guest = Options();
    guest->regisButton->Press();
    // Without an access token the button posts the request that leads to the login, and the
    // registration window stays closed.
    EXPECT_EQ(paramPosts, std::vector<bool>{true}) << "posted without a payload";
    EXPECT_FALSE(guest->infoRegisterWindow->activeSelf());
    rt.DestroyImmediate(&guest->gameObject());

    // The token and the player's details are set before the panel is built, because the text is
    // already complete after its first frame.
    GameMaster::instance->accessToken = "token";
    GameMaster::instance->playerData->playerEmail = "rani@example.com";
    GameMaster::instance->playerData->playerName = "rani";
    auto* player = Options();
    EXPECT_EQ(player->registerInfo->text(),
              "Email Google mu adalah: \n<size=+5> rani@example.com </size>\n\nUsername: \n<size=+5> rani </size> "
              "\n\n<size=-5> Sudah terdaftar untuk mengikuti \nevent game Brivanta Vexor Nebula!</size>");
    player->regisButton->Press();
    EXPECT_TRUE(player->infoRegisterWindow->activeSelf());
    // The single post is the guest's; the registered player's press opened the window and posted
    // nothing.
    EXPECT_EQ(paramPosts.size(), 1u);
    player->CloseInfoWindow();
    EXPECT_FALSE(player->infoRegisterWindow->activeSelf());
    player->OpenMasterPanel();
    EXPECT_TRUE(player->masterPanel->gameObject().activeSelf());

    player->OpenWebsite();
    // With no address set, the call logs an error and opens nothing, so the device lists only the
    // later address.
    EXPECT_TRUE(rt.log().Contains("no address set", engine::LogLevel::Error));
    player->websiteUrl = "https://promo.example";
    player->OpenWebsite();
    EXPECT_EQ(device->OpenedURLs(), std::vector<std::string>{"https://promo.example"});
}

TEST_F(OptionsTest, MasterPanelTabsAndProgressOperations) {
    engine::GameObject* root = rt.CreateGameObject("MasterPanel");
    auto* m = root->AddComponent<MasterPanelControl>();
    for (int i = 0; i < 3; ++i)
        m->panels.push_back(rt.CreateGameObject("Tab" + std::to_string(i), root));
    // The master panel picks its page from the same bus message that the tab toggles post, with
    // the page index as a 32-bit integer.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_TOGGLE_CHANGED, this,
                                                      DvPayload(std::int32_t{1}));
    EXPECT_FALSE(m->panels[0]->activeSelf());
    EXPECT_TRUE(m->panels[1]->activeSelf());
    EXPECT_FALSE(m->panels[2]->activeSelf());
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_TOGGLE_CHANGED, this,
                                                      DvPayload(std::int32_t{5}));
    EXPECT_TRUE(m->panels[1]->activeSelf()) << "an unknown page changes nothing";

    PlayerData& p = *GameMaster::instance->playerData;
    // The first and last entries stand for the whole list, so an operation that stops short of the
    // end is noticed.
    const std::string cid = p.kivetsDatas[0].first;
    const std::string last = p.kivetsDatas[p.kivetsDatas.size() - 1].first;
    // A gym energy of 1 differs from both 0 and the full 3, so the checks below can tell kept,
    // cleared and refilled apart.
    p.VexorSeGymEnergy(cid, 1);

    m->UnlockAllKivets();
    EXPECT_TRUE(p.kivetsDatas.Find(last)->unlocked);
    EXPECT_EQ(p.VexorGetEnergy(last), 3);
    // No frame runs between the unlock and this check, so the calendar still gives the same
    // moment.
    EXPECT_EQ(p.VexorGetLastScan(last), rt.Service<engine::Calendar>().Now());

    // Level and experience are raised first, so that the zeros after the reset prove something.
    p.VexorSetLV(cid, 5);
    p.VexorSetEXP(cid, 40);
    m->ResetAllKivets();
    for (const std::string& id : {cid, last}) {
        const PlayerVexorData& d = *p.kivetsDatas.Find(id);
        EXPECT_FALSE(d.unlocked);
        EXPECT_EQ(d.energy, 0);
        EXPECT_EQ(d.lv, 0);
        EXPECT_EQ(d.exp, 0);
        EXPECT_EQ(d.last_scan, engine::DateTime::Zero());
    }
    EXPECT_EQ(p.VexorGetGymEnergy(cid), 1) << "gym energy kept";
    m->RefillAllKivetsEnergy();
    // The reset has just locked this entry, so the refill to 3 also reaches entries that are not
    // unlocked.
    EXPECT_EQ(p.VexorGetEnergy(last), 3);

    m->UnlockAllMap();
    m->UnlockAllGym();
    // These values give the next two calls work to do: the emptied energies must rise to 3, and
    // the three stars must be gone after the map reset.
    p.MapSetBossStar(2, 1, 3);
    p.MapSetGymEnergy(1, 0);
    p.MapSetMiniGameEnergy(3, 0);
    m->ResetAllMapEnergy();
    EXPECT_EQ(p.MapGetGymEnergy(1), 3);
    EXPECT_EQ(p.MapGetMiniGameEnergy(3), 3);
    // The map energy reset also refills the gym energy of the vexor, from 1 to 3.
    EXPECT_EQ(p.VexorGetGymEnergy(cid), 3);
    for (int slot = 0; slot < PlayerData::kMapSlots; ++slot) {
        EXPECT_TRUE(p.mainMapData[slot].mapUnlocked);
        EXPECT_TRUE(p.MapGetGymUnlocked(slot));
    }
    m->ResetAllMap();
    for (const PlayerMainMapData& map : p.mainMapData) {
        EXPECT_FALSE(map.mapUnlocked);
        // The reset leaves the gym star at 3, while the boss stars drop to 0.
        EXPECT_EQ(map.vexorGymStar, 3);
        EXPECT_EQ(map.bosBattleStar01 + map.bosBattleStar02 + map.bosBattleStar03, 0);
    }
    m->CloseMasterPanel();
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(OptionsTest, TheStandardPanelIsWiredToTheBuildsSequenceAndTheMasterPanel) {
    OptionMasterControl::Build(rt, nullptr, "https://promo.example");
    Frames(1);
    ASSERT_TRUE(MakerSequence::Builtin());
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Options/MasterPanel"));
    // The paths are indexed by the number of each MakerPress value, so their order must follow
    // that enum: up, down, left, right, done.
    const char* paths[] = {"Options/MagicButtons/Up", "Options/MagicButtons/Down", "Options/MagicButtons/Left",
                           "Options/MagicButtons/Right", "Options/MagicButtons/Done"};
    // Plays whatever sequence is built in, so a different one needs no change here. The 0.5 s gaps
    // stay within the time limit.
    for (P p : MakerSequence::Builtin()->presses) {
        ASSERT_TRUE(engine::UIQuery::Press(rt, paths[static_cast<int>(p)]));
        Wait(0.5);
    }
    EXPECT_TRUE(Maker());
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Options/MagicButtons"));

    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/MakerPanel/OpenMasterPanel"));
    // The master panel opens on its Kivets page, and the Maps tab must then hide that page.
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Options/MasterPanel/Kivets"));
    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/MasterPanel/Tabs/Maps"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Options/MasterPanel/Kivets"));
    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/MasterPanel/Maps/UnlockAll"));
    EXPECT_TRUE(GameMaster::instance->playerData->mainMapData[3].mapUnlocked);
    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/MasterPanel/Close"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Options/MasterPanel"));

    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/WebsiteButton"));
    EXPECT_EQ(device->OpenedURLs(), std::vector<std::string>{"https://promo.example"});
    ASSERT_TRUE(engine::UIQuery::Press(rt, "Options/RegisterButton"));
    // No token was set in this test, so the register button takes the guest's way and posts once.
    EXPECT_EQ(paramPosts.size(), 1u);
}

}  // namespace
}  // namespace vexor::testing
