/*
 * Runs the main menu as a player would, pressing buttons by their scene path and checking which
 * panel or scene follows. The tests set player data, stored preferences and the calendar before
 * EnterMenu, because entering is what triggers the daily refill, the map unlock, the progress
 * report and the announcement. Later presses go through map, power-up and character panels to a
 * game, and the choices are read back from master. Several tests enter more than once, relying on
 * master and prefs keeping their state between entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/ui/ui_button.h"
#include "engine/web/form_encoding.h"
#include "engine/web/http_client.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/loading/curtain_animator.h"
#include "game/menu/main_menu_behaviour.h"
#include "game/menu/menu_settings.h"
#include "game/online/progress_summary.h"
#include "game/online/server_api.h"
#include "menu_fixture.h"
#include "tests/engine/web/test_http_server.h"
#include "tests/support/step_until.h"

namespace vexor::testing {
namespace {

class MainMenuTest : public MenuFixture {
protected:
    /// Every map slot's and every character's gym energy spent, as after a day of play.
    void SpendGymEnergy() {
        // Gym energy is kept in two places, by map slot and by character, and the refill has to
        // restore both. AllGymEnergyIs looks through the same two.
        for (int map = 0; map < PlayerData::kMapSlots; ++map) {
            master->playerData->MapSetGymEnergy(map, 0);
            master->playerData->MapSetMiniGameEnergy(map, 0);
        }
        for (auto& [cid, data] : master->playerData->kivetsDatas)
            data.gymEnergy = 0;
    }
    bool AllGymEnergyIs(const PlayerData& player, int value) {
        for (int map = 0; map < PlayerData::kMapSlots; ++map)
            if (player.MapGetGymEnergy(map) != value || player.MapGetMiniGameEnergy(map) != value) return false;
        for (const auto& [cid, data] : player.kivetsDatas)
            if (data.gymEnergy != value) return false;
        return true;
    }
    /// Main panel -> map 1 -> power-up panel.
    void OpenPowerUps() {
        Press("Canvas/MainPanel/Play");
        ASSERT_TRUE(Shown("Canvas/MapPanel"));
        Press("Canvas/MapPanel/Map1");
        ASSERT_TRUE(Shown("Canvas/PowerUpPanel"));
    }
    /// ... -> skip the power-up -> character panel.
    void OpenRobotsWithoutPowerUp() {
        // Skipping the power-up still passes through its panel. A failed ASSERT in a helper ends
        // that helper only, so the test goes on from whatever panel is shown.
        OpenPowerUps();
        Press("Canvas/PowerUpPanel/Skip");
        ASSERT_TRUE(Shown("Canvas/CharacterPanel"));
    }
    std::string PanelShown() {
        // Gives the first panel of this list that is shown, or "none", so a second one left open
        // behind it would not be noticed.
        for (const char* panel : {"MainPanel", "MapPanel", "PowerUpPanel", "CharacterPanel", "DeckPanel", "GymPanel",
                                  "LeaderboardPanel", "OptionsPanel"})
            if (Shown(std::string("Canvas/") + panel)) return panel;
        return "none";
    }
};

// Today is 2026-12-22 in these cases. A stored date before today, or one that cannot be read as a
// date, leads to a refill to 3 and is replaced by today's. Today's date and a later one refill
// nothing and stay as stored, so setting the clock back does not give extra energy.
TEST_F(MainMenuTest, DailyRefillByTheStoredDate) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool refills;
    };
    const Case cases[] = {
        {"never refilled", std::nullopt, true}, {"blank", "  ", true},          {"unreadable", "kemarin", true},
        {"yesterday", "2026-12-21", true},      {"today", "2026-12-22", false}, {"in the future", "2027-01-05", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            prefs->SetString(MainMenuBehaviour::kLastRefillKey, *c.stored);
        else
            prefs->DeleteKey(MainMenuBehaviour::kLastRefillKey);
        // Energy is spent and saved anew for each case, since the refill of the case before left 3
        // in memory and in the save. The log is cleared for the same reason.
        SpendGymEnergy();
        master->SavePlayerData();
        rt.log().Clear();
        EnterMenu();
        EXPECT_EQ(AllGymEnergyIs(*master->playerData, c.refills ? 3 : 0), true);
        EXPECT_EQ(AllGymEnergyIs(Saved(), c.refills ? 3 : 0), true);
        EXPECT_EQ(rt.log().Contains("refilling gym energy"), c.refills);
        // Reading c.stored is allowed here because the one case without a date refills and takes
        // the other branch.
        EXPECT_EQ(prefs->GetString(MainMenuBehaviour::kLastRefillKey), c.refills ? "2026-12-22" : c.stored.value());
    }
}

TEST_F(MainMenuTest, ASecondEntryThatDayRefillsNothingAndTheNextDayDoes) {
    EnterMenu();
    master->playerData->MapSetGymEnergy(0, 1);
    EnterMenu();
    EXPECT_EQ(master->playerData->MapGetGymEnergy(0), 1);
    calendar->SetNow(engine::DateTime(2026, 12, 23, 8, 0));
    EnterMenu();
    EXPECT_EQ(master->playerData->MapGetGymEnergy(0), 3);
    EXPECT_EQ(prefs->GetString(MainMenuBehaviour::kLastRefillKey), "2026-12-23");
}

TEST_F(MainMenuTest, EnteringMarksTheMenuContentCheckedEndsTheCityRunAndOpensTheBackToPanel) {
    master->coreMapStatus.hasVisitCoreMap = true;
    master->mainmenuBackTo = MenuPanelTypes::VEXOR_GYM;
    EnterMenu();
    EXPECT_TRUE(master->checkedUpdate[0]);
    EXPECT_FALSE(master->coreMapStatus.hasVisitCoreMap);
    EXPECT_EQ(PanelShown(), "GymPanel");
    EXPECT_EQ(curtain.front(), 0);
}

TEST_F(MainMenuTest, AMapWhoseStarsMeetTheRuleUnlocksTheNextAndIsSaved) {
    auto& slot = master->playerData->mainMapData[0];
    // Stars on map 0 unlock map 1 and go no further: map 2 stays locked, because map 1 has not
    // earned any stars in this test.
    slot.bosBattleStar01 = 2;
    slot.bosBattleStar03 = 3;
    slot.vexorMiniGameStar = 2;
    EnterMenu();
    EXPECT_TRUE(master->playerData->mainMapData[1].mapUnlocked);
    EXPECT_TRUE(Saved().mainMapData[1].mapUnlocked);
    EXPECT_FALSE(master->playerData->mainMapData[2].mapUnlocked);
}

TEST_F(MainMenuTest, TheProgressReportWithoutAServerIsOnlyLogged) {
    EnterMenu();
    EXPECT_TRUE(rt.log().Contains("infodata error"));
    EXPECT_FALSE(Shown("Canvas/InformationWindow/Window"));
}

TEST_F(MainMenuTest, TheProgressReportGoesToTheServerOnEveryEntry) {
    engine::test::TestHttpServer server;
    int status = 200;
    server.SetResponder(
        [&status](const engine::test::ReceivedRequest& request) -> std::optional<std::pair<int, std::string>> {
            if (request.path != "/API") return std::nullopt;
            return std::make_pair(status, std::string("{}"));
        });
    auto& http = rt.AddService<engine::HttpClient>(rt);
    ServerSettings settings = ServerSettings::Builtin();
    settings.baseUrl = server.Url("");
    rt.AddService<ServerApi>(http, settings);
    master->playerData->playerName = "pemain01";
    auto until = [&](const char* line) {
        return test::StepUntil([&] { return rt.log().Contains(line); }, [&] {
            http.WaitForActivity(std::chrono::milliseconds(20));
            rt.Step(1.0 / 60);
        });
    };

    EnterMenu();
    ASSERT_TRUE(until("success"));
    ASSERT_EQ(server.Requests().size(), 1u);
    // The expected body is built from the player data as it stands after entering, with the same
    // summary and form encoding. This compares what was sent but cannot reveal an error in the
    // summary itself, so the next check names a piece of it literally, with %7C as the encoded
    // bar.
    const auto expected = engine::EncodeForm(
        ServerApi(http, settings)
            .ProgressSummary("pemain01", BuildProgressSummary(master->appVersion, 4, *master->playerData)));
    EXPECT_EQ(server.Requests()[0].body, expected);
    EXPECT_THAT(server.Requests()[0].body, ::testing::HasSubstr("map00_0_0_0_0_0%7C"));

    status = 500;
    EnterMenu();
    EXPECT_TRUE(until("infodata error HTTP 500"));
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(Shown("Canvas/InformationWindow/Window"));
}

TEST_F(MainMenuTest, TheAnnouncementIsShownOncePerNewDate) {
    // What is stored as seen is the day of showing, not the date of the message: a message of the
    // 20th shown on the 22nd stores the 22nd. The next one, dated the 24th, is newer than that but
    // has to wait until the calendar reaches its date. Shown on the 24th, it stores that day and
    // the second entry stays silent.
    SetMessage("ServerMessageData", true, "2026-12-20", "Promo baru!");
    EnterMenu();
    ASSERT_EQ(serverInfos, std::vector<std::string>{"Promo baru!"});
    EXPECT_TRUE(Shown("Canvas/ServerInfoWindow/Window"));
    EXPECT_EQ(prefs->GetString(MainMenuBehaviour::kServerMessageSeenKey), "2026-12-22");
    EnterMenu();
    EXPECT_EQ(serverInfos.size(), 1u);

    // A later announcement shows once on the first visit on or after its date.
    SetMessage("ServerMessageData", true, "2026-12-24", "Promo lagi!");
    EnterMenu();
    EXPECT_EQ(serverInfos.size(), 1u);
    calendar->SetNow(engine::DateTime(2026, 12, 24, 9, 0));
    EnterMenu();
    EnterMenu();
    EXPECT_EQ(serverInfos, (std::vector<std::string>{"Promo baru!", "Promo lagi!"}));
}

TEST_F(MainMenuTest, AnInactiveAnnouncementIsNeverShown) {
    SetMessage("ServerMessageData", false, "2026-12-22");
    EnterMenu();
    calendar->SetNow(engine::DateTime(2027, 3, 1, 9, 0));
    EnterMenu();
    EXPECT_TRUE(serverInfos.empty());
    // Nothing is stored for an inactive message.
    EXPECT_FALSE(prefs->HasKey(MainMenuBehaviour::kServerMessageSeenKey));
}

TEST_F(MainMenuTest, AMissingAnnouncementIsAContentErrorAndTheMenuGoesOn) {
    master->loadedObjects.erase("ServerMessageData");
    EnterMenu();
    EXPECT_TRUE(rt.log().Contains("ServerMessageData is not loaded", engine::LogLevel::Error));
    EXPECT_EQ(PanelShown(), "MainPanel");
}

TEST_F(MainMenuTest, TheLeaderboardAnnouncementShowsOnEveryOpening) {
    // The old date makes no difference here, and the second opening shows the text again: unlike
    // the menu's announcement, this one is not held back after being seen.
    SetMessage("LeaderboardMessageData", true, "2020-01-01", "Papan skor");
    EnterMenu();
    Press("Canvas/MainPanel/Leaderboard");
    Press("Canvas/LeaderboardPanel/Back");
    Press("Canvas/MainPanel/Leaderboard");
    EXPECT_EQ(serverInfos, (std::vector<std::string>{"Papan skor", "Papan skor"}));
    Press("Canvas/LeaderboardPanel/Site");
    EXPECT_EQ(device->OpenedURLs(), std::vector<std::string>{MenuSettings::Builtin().promotionSiteUrl});
}

TEST_F(MainMenuTest, PlayingWithoutAPowerUpSpendsOnlyTheRobotsEnergy) {
    // A power-up left over from an earlier choice. Skipping must clear it, or starting the game
    // would also spend the energy of CHR_SARI, which has to stay at 2.
    master->selectedPowerUp = "CHR_SARI";
    master->playerData->VexorSetEnergy("CHR_SARI", 2);
    EnterMenu();
    OpenRobotsWithoutPowerUp();
    EXPECT_EQ(master->selectedPowerUp, "");
    EXPECT_EQ(master->selectedCID, "VXR_UNIT_B");  // The first pick.
    EXPECT_EQ(master->selectedCharImg, "FRAME_VXR_UNIT_B_0");
    EXPECT_EQ(master->selectedCharImgLarge, "DETAIL_VXR_UNIT_B");
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_UNIT_B"), 0);
    EXPECT_EQ(master->playerData->VexorGetEnergy("CHR_SARI"), 2);
    EXPECT_EQ(Saved().VexorGetEnergy("VXR_UNIT_B"), 0);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    EXPECT_EQ(master->prevSceneName, "MainMenu_Scene");
    EXPECT_EQ(master->mainmenuLastPanel, MenuPanelTypes::MAIN);
    EXPECT_EQ(master->mainmenuBackTo, MenuPanelTypes::SELECT_CHARACTER);
}

TEST_F(MainMenuTest, ARobotWithEnergyOneStartsOnce) {
    EnterMenu();
    OpenRobotsWithoutPowerUp();
    Press("Canvas/CharacterPanel/Play");
    ASSERT_EQ(rt.activeScene().name, "Loading_Scene");
    // Starting a game set this to the character panel, so without the reset the next entry would
    // open there and the helper could not find its way from the main panel. The robot's energy
    // went from 1 to 0 on the first start, which is why the second is refused.
    master->mainmenuBackTo = MenuPanelTypes::MAIN;  // As a game does when it starts.
    EnterMenu();
    OpenRobotsWithoutPowerUp();
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(rt.activeScene().name, "MainMenu_Scene");
    EXPECT_EQ(WindowText(), MainMenuBehaviour::kNoRobotEnergy);
    EXPECT_TRUE(Shown("Canvas/InformationWindow/Window/Close"));
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_UNIT_B"), 0);

    // Another robot with energy can still be taken after the refusal.
    master->playerData->VexorSetEnergy("VXR_UNIT_A", 1);
    Press("Canvas/CharacterPanel/Pages/Content/Page7/Unit Alfa");
    EXPECT_EQ(master->selectedCID, "VXR_UNIT_A");
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_UNIT_A"), 0);
}

TEST_F(MainMenuTest, APowerUpIsCheckedWhenChosenAndSpentWithTheRobot) {
    master->playerData->VexorSetUnlocked("CHR_SARI", true, calendar->Now());
    // With no energy the choice is still recorded in selectedPowerUp, but the panel does not move
    // on. Choosing alone spends nothing: once the energy is 1, it is taken together with the
    // robot's when Play is pressed.
    master->playerData->VexorSetEnergy("CHR_SARI", 0);
    EnterMenu();
    OpenPowerUps();
    const std::string item = "Canvas/PowerUpPanel/Pages/Content/Sari";
    Press(item);
    EXPECT_EQ(master->selectedPowerUp, "CHR_SARI");
    EXPECT_EQ(WindowText(), MainMenuBehaviour::kNoPowerUpEnergy);
    EXPECT_TRUE(Shown("Canvas/PowerUpPanel"));

    master->playerData->VexorSetEnergy("CHR_SARI", 1);
    Press(item);
    ASSERT_TRUE(Shown("Canvas/CharacterPanel"));
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(master->playerData->VexorGetEnergy("CHR_SARI"), 0);
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_UNIT_B"), 0);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(MainMenuTest, BackFromTheCharacterPanelReturnsWhereItWasReachedFrom) {
    EnterMenu();
    OpenRobotsWithoutPowerUp();
    Press("Canvas/CharacterPanel/Back");
    EXPECT_EQ(PanelShown(), "PowerUpPanel");
    Press("Canvas/PowerUpPanel/Back");
    EXPECT_EQ(PanelShown(), "MapPanel");
    Press("Canvas/MapPanel/Back");
    EXPECT_EQ(PanelShown(), "MainPanel");

    master->playerData->MapSetUnlocked(0, true);
    Press("Canvas/MainPanel/Gym");
    Press("Canvas/GymPanel/Dance");
    ASSERT_EQ(PanelShown(), "CharacterPanel");
    // The same button leads to the gym here and to the power-ups above, so the character panel has
    // to remember the way it was reached.
    Press("Canvas/CharacterPanel/Back");
    EXPECT_EQ(PanelShown(), "GymPanel");
    Press("Canvas/GymPanel/Back");
    EXPECT_EQ(PanelShown(), "MainPanel");
}

TEST_F(MainMenuTest, TheGymPathHidesTheMilkGlassesAndStartsTheChosenGame) {
    master->playerData->MapSetUnlocked(0, true);
    EnterMenu();
    OpenRobotsWithoutPowerUp();
    // The same glass is checked on both routes. It shows robot energy, which gym games do not
    // spend, so the gym route hides it and the energy is still 1 after the start.
    const std::string glass = "Canvas/CharacterPanel/Pages/Content/Page7/Unit Beta/Susu";
    EXPECT_TRUE(Shown(glass));
    Press("Canvas/CharacterPanel/Back");
    Press("Canvas/PowerUpPanel/Back");
    Press("Canvas/MapPanel/Back");
    Press("Canvas/MainPanel/Gym");
    Press("Canvas/GymPanel/Dance");
    EXPECT_FALSE(Shown(glass));
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    EXPECT_EQ(master->nextSceneName, "BrivantaGym_VexorDance");
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_UNIT_B"), 1);  // Gym games spend no robot energy.
}

TEST_F(MainMenuTest, AGymChoiceWithoutAGameStaysOnTheMenu) {
    EnterMenu();
    Press("Canvas/MainPanel/Gym");
    // Posts the choice that a gym button would post, with a number that has no game behind it.
    // Play must then log this and stay, and the extra second of waiting makes sure that no scene
    // change follows late.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, this, DvPayload(7));
    Wait(0.8);
    ASSERT_EQ(PanelShown(), "CharacterPanel");
    Press("Canvas/CharacterPanel/Play");
    EXPECT_EQ(rt.activeScene().name, "MainMenu_Scene");
    EXPECT_TRUE(rt.log().Contains("no gym game chosen"));
    Wait(1);
    EXPECT_EQ(rt.activeScene().name, "MainMenu_Scene");
}

TEST_F(MainMenuTest, MainPanelChoicesLeaveForTheirScenes) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case& c :
         {Case{"Canvas/MainPanel/FunZone", "FunZone_Scene"}, Case{"Canvas/MainPanel/ScanPoster", "ScanPoster_Scene"},
          Case{"Canvas/MainPanel/Glider", "VexorMiniGame_Glider"}}) {
        SCOPED_TRACE(c.button);
        EnterMenu();
        Press(c.button);
        EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
        EXPECT_EQ(master->nextSceneName, c.scene);
        EXPECT_EQ(master->prevSceneName, "MainMenu_Scene");
        EXPECT_EQ(master->mainmenuBackTo, MenuPanelTypes::MAIN);
    }
    EnterMenu();
    Press("Canvas/MainPanel/Info");
    EXPECT_TRUE(Shown("Canvas/MainPanel/InfoPanel"));
    Press("Canvas/MainPanel/InfoPanel/Close", 0);
    EXPECT_FALSE(Shown("Canvas/MainPanel/InfoPanel"));
}

/// The scene curtain covers every panel change and the way out: closed on ENCLOSURE_STATE_UPDATE 0, open again on 1
/// from the panel shown next.
TEST_F(MainMenuTest, TheCurtainClosesForEveryPanelChangeAndOpensWithTheNextPanel) {
    // Loads the scene directly and steps a single frame, in order to see the curtain while it is
    // still closed before the first panel.
    rt.LoadScene("MainMenu_Scene");
    Frames(1);
    auto* closure = rt.FindObjectOfType<ChangeSceneClosureBehaviour>();
    ASSERT_NE(closure, nullptr);
    ASSERT_NE(closure->animator, nullptr);
    const CurtainAnimator& curtainState = *closure->animator;
    EXPECT_TRUE(curtainState.IsClosed());  // until the first panel is shown
    EXPECT_TRUE(Shown("Canvas/Curtain/Panel"));
    Wait(0.8);
    EXPECT_FALSE(curtainState.IsClosed());

    // Each panel change closes it at once; the panel shown next opens it, the placeholders for panels built
    // elsewhere included.
    for (const char* button : {"Canvas/MainPanel/Play", "Canvas/MapPanel/Back", "Canvas/MainPanel/Deck",
                               "Canvas/DeckPanel/Back", "Canvas/MainPanel/Leaderboard", "Canvas/LeaderboardPanel/Back",
                               "Canvas/MainPanel/Gym", "Canvas/GymPanel/Back", "Canvas/MainPanel/Options"}) {
        SCOPED_TRACE(button);
        curtain.clear();
        // No waiting time is given, so the curtain is examined right at the press; after 0.8
        // seconds it must be open again. Clearing the record first makes front and back belong to
        // this one change, 0 and then 1.
        Press(button, 0);
        EXPECT_TRUE(curtainState.IsClosed());
        Wait(0.8);
        EXPECT_FALSE(curtainState.IsClosed());
        EXPECT_EQ(curtain.front(), 0);
        EXPECT_EQ(curtain.back(), 1);
    }
    Press("Canvas/OptionsPanel/Back");
    // Leaving the menu closes it and keeps it closed.
    Press("Canvas/MainPanel/FunZone", 0);
    EXPECT_TRUE(curtainState.IsClosed());
    EXPECT_TRUE(Shown("Canvas/Curtain/Panel"));
    Wait(0.8);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(MainMenuTest, TheOptionsLeadToRegistrationAndTheDeckToTheScan) {
    EnterMenu();
    Press("Canvas/MainPanel/Deck");
    Press("Canvas/DeckPanel/Scan");
    EXPECT_EQ(master->nextSceneName, "ScanKivets_Scene");
    EXPECT_EQ(master->mainmenuBackTo, MenuPanelTypes::KIVETS_DECK);
    // Leaving for the scan stored the deck as the panel to come back to, so this entry opens there
    // and not on the main panel.
    EnterMenu();
    EXPECT_EQ(PanelShown(), "DeckPanel");
    Press("Canvas/DeckPanel/Back");
    Press("Canvas/MainPanel/Options");
    Press("Canvas/OptionsPanel/Options/RegisterButton");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    EXPECT_EQ(master->nextSceneName, "Login_Scene");
    EXPECT_EQ(master->prevSceneName, "MainMenu_Scene");
}

}  // namespace
}  // namespace vexor::testing
