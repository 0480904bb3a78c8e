/*
 * Checks the deck of the menu, where characters are shown as cards. The first tests call free
 * functions with plain values: sorting a character into a group, reading power-up and combiner
 * codes, parsing the combiner list. The DeckTest cases run the menu scene instead: they prepare
 * master->playerData, open the deck, tap cards and read names, pictures and texts back from the
 * scene. The order matters, since cards are filled and combined robots formed as the deck opens,
 * while the detail view takes the player's values at the tap.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/page_snapper.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/character_data.h"
#include "game/menu/deck_detail_behaviour.h"
#include "game/menu/deck_integration_scan.h"
#include "game/menu/deck_item_behaviour.h"
#include "game/menu/deck_master_controller.h"
#include "game/menu/menu_settings.h"
#include "menu_fixture.h"

namespace vexor::testing {
namespace {

constexpr const char* kDeck = "Canvas/DeckPanel";
// Starts with a space because it is joined straight onto a name. For a combined robot the text
// before it already ends in a full stop and a space, so that expected hint has two spaces in a
// row.
constexpr const char* kHintEnd = " di kemasan susu Brivanta untuk membuka detil karakter ini!";

// The group is (origin - 1) * 4 plus an offset for the kind: robot 0, power-up 1, villain 2,
// combined 3. A combined robot of series 3 gives 2 * 4 + 3 = 11. Origins 0 and 4 and the other
// kinds listed give -1, and so does BOS_MORDAK_B, which is kept out by its id although its origin
// and type equal those of BOS_MORDAK_A.
TEST(DeckGroupsTest, EachKindAndSeriesHasItsGroupAndTheRestStayOut) {
    struct Case {
        const char* cid;
        int origin;
        int type;
        int group;
    };
    const Case cases[] = {
        {"VXR_A", 1, CharacterTypes::ROBOT, 0},           {"CHR_A", 1, CharacterTypes::POWER_UP, 1},
        {"BOS_A", 1, CharacterTypes::VILLAIN, 2},         {"VXR_C", 1, CharacterTypes::COMBINED, 3},
        {"VXR_B", 2, CharacterTypes::ROBOT, 4},           {"BOS_Z", 3, CharacterTypes::VILLAIN, 10},
        {"VXR_Z", 3, CharacterTypes::COMBINED, 11},       {"BOS_MORDAK_A", 3, CharacterTypes::VILLAIN, 10},
        {"BOS_MORDAK_B", 3, CharacterTypes::VILLAIN, -1}, {"BOS_MORDAK", 3, CharacterTypes::SCAN_ONLY, -1},
        {"ENY_A", 1, CharacterTypes::OUTSIDER, -1},       {"VXR_X", 0, CharacterTypes::ROBOT, -1},
        {"VXR_Y", 4, CharacterTypes::ROBOT, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cid);
        CharacterData data;
        data.charCID = c.cid;
        data.charOrigin = c.origin;
        data.charType = c.type;
        EXPECT_EQ(DeckGroups::GroupOf(data), c.group);
    }
}

// In both kinds of code the first token, up to the first underscore, adds nothing to the result.
// Effects follow as pairs of stat and number, so X_ATK_10_DEF_5 gives "ATK +10% " and then "DEF
// +5% ", each with its trailing space, and a stat without a number gives an empty text. PWR_RAND
// without a number reads the same as PWR_RAND_2.
TEST(DeckCodesTest, PowerUpEffectsAndCombinerParts) {
    const std::pair<const char*, const char*> effects[] = {
        {"PWR_RAND_0", "Use random Vexor Origin"},
        {"PWR_RAND_1", "Use random Vexor Stridon"},
        {"PWR_RAND_2", "Use random Vexor Nebula"},
        {"PWR_RAND", "Use random Vexor Nebula"},
        {"X_ATK_10_DEF_5", "ATK +10% DEF +5% "},
        {"PWR_HP_25", "HP +25% "},
        {"PWR_ATK", ""},
        {"", ""},
    };
    for (const auto& [code, text] : effects)
        EXPECT_EQ(PowerUpEffectText(code), text) << code;
    using Ids = std::vector<std::string>;
    EXPECT_EQ(CombinerParts("X_VXR_A_VXR_B"), (Ids{"VXR_A", "VXR_B"}));
    EXPECT_EQ(CombinerParts("INT_VXR_BLAZE_VXR_TORQUE_VXR_GALE"), (Ids{"VXR_BLAZE", "VXR_TORQUE", "VXR_GALE"}));
    // Each part takes two tokens, so the lone VXR at the end has no partner and is dropped, while
    // VXR_A before it still counts.
    EXPECT_EQ(CombinerParts("INT_VXR_A_VXR"), (Ids{"VXR_A"}));
    EXPECT_EQ(CombinerParts("INT"), Ids{});
    EXPECT_EQ(CombinerParts(""), Ids{});
}

TEST(CombinerListSettingTest, TheBuiltInListAndRefusedForms) {
    EXPECT_EQ(MenuSettings::Builtin().combinerList,
              (std::vector<std::string>{"VXR_NOVA", "VXR_VORTEX", "VXR_TITAN", "VXR_ZENITH"}));
    const std::string site = R"("promotion_site_url": "https://example.test/promo")";
    const auto list = MenuSettings::FromJson("{" + site + R"(, "combiner_list": ["VXR_A", "VXR_B"]})");
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->combinerList, (std::vector<std::string>{"VXR_A", "VXR_B"}));
    // Refused are a bare string in place of a list, an element that is not a string, an empty id
    // and null. The site key is present in each document, so the refusal comes from the list.
    for (const char* bad : {R"("VXR_A")", "[1]", R"([""])", "null"})
        EXPECT_FALSE(MenuSettings::FromJson("{" + site + R"(, "combiner_list": )" + bad + "}")) << bad;
}

class DeckTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        rt.AddService<engine::Tweens>(rt);
    }

    /// Enters the menu and opens the deck as a player does.
    void OpenDeck() {
        // The pointer deck is set here and nowhere else, so Card, Tap, Pages and Detail need this
        // call first. A failed ASSERT leaves only this helper, not the test that called it.
        EnterMenu();
        Press("Canvas/MainPanel/Deck", 1.0);
        deck = engine::UIQuery::Find<DeckMasterController>(rt, kDeck);
        ASSERT_NE(deck, nullptr);
        ASSERT_TRUE(deck->isInit);
    }
    DeckItemBehaviour* Card(const std::string& cid) const {
        const auto it = deck->cards().find(cid);
        return it == deck->cards().end() ? nullptr : it->second;
    }
    // Walks from the object up to the root, putting each parent's name in front. Cards sit on
    // numbered pages, so their paths depend on how the deck was filled and are worked out here for
    // Press.
    static std::string PathOf(const engine::GameObject* object) {
        std::string path = object->name();
        for (const engine::GameObject* p = object->parent(); p; p = p->parent())
            path = p->name() + "/" + path;
        return path;
    }
    /// A player's tap on the card of `cid`, on the tab of its series.
    void Tap(const std::string& cid) {
        DeckItemBehaviour* card = Card(cid);
        ASSERT_NE(card, nullptr) << cid;
        // One series is shown at a time, so its tab is pressed before the card. Tabs are named by
        // charOrigin, which counts from 1, unlike the index that Pages takes.
        Press("Canvas/DeckPanel/Tabs/Series" + std::to_string(master->GetCharData(cid)->charOrigin), 0);
        Press(PathOf(&card->gameObject()), 0.5);
    }
    /// The pages of series `series` (0-based): each page's name and its cards' ids.
    std::vector<std::pair<std::string, std::vector<std::string>>> Pages(int series) const {
        std::vector<std::pair<std::string, std::vector<std::string>>> pages;
        for (engine::GameObject* page : deck->VSSnaps[static_cast<std::size_t>(series)]->pages()) {
            std::vector<std::string> ids;
            for (engine::GameObject* card : page->children())
                if (auto* item = card->GetComponent<DeckItemBehaviour>()) ids.push_back(item->CID);
            pages.emplace_back(page->name(), ids);
        }
        return pages;
    }
    std::string Text(const std::string& path) const { return engine::UIQuery::Text(rt, path).value_or("<none>"); }
    DeckDetailBehaviour& Detail() const { return *deck->deckDetail; }

    DeckMasterController* deck = nullptr;
};

using PageList = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Within a series the groups come as combined, villain, power-up, robot, with at most four cards
// to a page. A group that does not divide by four puts its short page first: nine robots make
// pages of 1, 4 and 4, five pilots 1 and 4. The page number runs on through the groups instead of
// starting again, and an exact multiple such as eight makes no short page.
TEST_F(DeckTest, SeriesPagesRunFromCombinedRobotsToRobotsWithTheRemainderFirst) {
    OpenDeck();
    EXPECT_TRUE(rt.log().Contains("try populate deck"));
    EXPECT_EQ(Pages(0), (PageList{
                            {"Integration 1", {"VXR_NOVA"}},
                            {"Villain 2", {"BOS_GRIMHOLD", "BOS_VESPER", "BOS_KRAGG"}},
                            {"Pilot 3", {"CHR_DIKA"}},
                            {"Pilot 4", {"CHR_LARAS", "CHR_BIMO", "CHR_SARI", "CHR_UNIT_A"}},
                            {"Vexor 5", {"VXR_TIDAL"}},
                            {"Vexor 6", {"VXR_BOULDER", "VXR_SPARK", "VXR_RIVET", "VXR_GALE"}},
                            {"Vexor 7", {"VXR_TORQUE", "VXR_BLAZE", "VXR_UNIT_B", "VXR_UNIT_A"}},
                        }));
    // Eight robots of series 2 fill two pages exactly.
    const PageList series2 = Pages(1);
    ASSERT_GE(series2.size(), 2u);
    EXPECT_EQ(series2[series2.size() - 2].second,
              (std::vector<std::string>{"VXR_GEAR", "VXR_FLUX", "VXR_ZEPHYR", "VXR_COMET"}));
    EXPECT_EQ(series2.back().second, (std::vector<std::string>{"VXR_DYNAMO", "VXR_PISTON", "VXR_HALO", "VXR_QUASAR"}));
    // Titles are keyed by the number in the page's name, so key 5 belongs to "Vexor 5". Key 0 is
    // an extra entry with no page of that number.
    EXPECT_EQ(deck->subPanelAnchorPosition[0], (std::map<int, std::string>{{0, "Union"},
                                                                           {1, "Integration"},
                                                                           {2, "Villain"},
                                                                           {3, "Pilot"},
                                                                           {4, "Pilot"},
                                                                           {5, "Vexor"},
                                                                           {6, "Vexor"},
                                                                           {7, "Vexor"}}));
    // The villain's second form is never shown; its first stands for the Kivet.
    EXPECT_NE(Card("BOS_MORDAK_A"), nullptr);
    EXPECT_EQ(Card("BOS_MORDAK_B"), nullptr);
    EXPECT_EQ(Card("BOS_MORDAK"), nullptr);
    EXPECT_EQ(Card("ENY_SCRAPPER"), nullptr);

    EXPECT_TRUE(Shown("Canvas/DeckPanel/Series1"));
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Series2"));
    EXPECT_EQ(curtain.back(), 1);
    EXPECT_EQ(Text("Canvas/DeckPanel/Title"), "Integration");

    Press("Canvas/DeckPanel/Tabs/Series3", 0.1);
    EXPECT_TRUE(Shown("Canvas/DeckPanel/Series3"));
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Series1"));
    EXPECT_EQ(deck->currentPanel, 2);
    // GoToPage counts from 0 while the titles count pages from 1, so page 3 must show the title
    // under key 4. The title is compared without stepping a frame, so it has to change within the
    // call itself.
    deck->VSSnaps[2]->GoToPage(3, false);
    EXPECT_EQ(Text("Canvas/DeckPanel/Title"), deck->subPanelAnchorPosition[2].at(4));
}

TEST_F(DeckTest, AnEmptyGroupMakesNoPage) {
    // Without the series-1 villains their group is empty; the numbering runs on without it.
    auto data = std::make_shared<GameDataSO>(*master->loadedObjects["GameData"].As<GameDataSO>());
    std::erase_if(data->characterDatas, [](const CharacterData& c) { return c.charOrigin == 1 && c.charType == 4; });
    master->loadedObjects["GameData"] = engine::Asset::Of<GameDataSO>("data", data);
    OpenDeck();
    const PageList pages = Pages(0);
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(pages[1].first, "Pilot 2");
    EXPECT_EQ(deck->subPanelAnchorPosition[0].at(2), "Pilot");
}

TEST_F(DeckTest, TheThreeCardFormsAndTheMordakCard) {
    PlayerData& player = *master->playerData;
    // Player data is set before the deck opens so that the cards are filled from it. Energy picks
    // the glass picture, 2 giving SUSU_GELAS_2, and a card whose character is not unlocked is
    // greyed.
    player.VexorSetUnlocked("VXR_UNIT_A", true, calendar->Now());
    player.VexorSetEnergy("VXR_UNIT_A", 2);
    player.VexorSetLV("VXR_UNIT_A", 4);
    player.VexorSetUnlocked("CHR_SARI", true, calendar->Now());
    player.VexorSetEnergy("CHR_SARI", 1);
    OpenDeck();

    DeckItemBehaviour* robot = Card("VXR_UNIT_A");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->cardImage->sprite(), "FRAME_VXR_UNIT_A_0");
    EXPECT_EQ(robot->susuImage->sprite(), "SUSU_GELAS_2");
    EXPECT_TRUE(robot->susuImage->gameObject().activeSelf());
    EXPECT_EQ(robot->nameText->text(), "Unit Alfa");
    EXPECT_EQ(robot->levelText->text(), "LV. 4");
    EXPECT_EQ(robot->textContainerRect->sizeDelta(), (engine::Vec2{90, 26}));
    EXPECT_FALSE(robot->cardImage->greyed());

    DeckItemBehaviour* pilot = Card("CHR_SARI");
    EXPECT_EQ(pilot->cardImage->sprite(), "FRAME_CHR_SARI_0");
    EXPECT_EQ(pilot->susuImage->sprite(), "SUSU_GELAS_1");
    // A power-up card puts its effect where a robot has its level, and its text box is 180 wide
    // instead of 90. The effect is shown on a locked card too, as CHR_UNIT_B proves below.
    EXPECT_EQ(pilot->levelText->text(), "ATK +10% ");
    EXPECT_EQ(pilot->textContainerRect->sizeDelta(), (engine::Vec2{180, 26}));
    EXPECT_FALSE(pilot->cardImage->greyed());
    EXPECT_EQ(Card("CHR_UNIT_B")->levelText->text(), "Use random Vexor Stridon");
    EXPECT_TRUE(Card("CHR_UNIT_B")->cardImage->greyed());

    DeckItemBehaviour* villain = Card("BOS_VESPER");
    EXPECT_EQ(villain->cardImage->sprite(), "FRAME_BOS_VESPER");
    EXPECT_FALSE(villain->susuImage->gameObject().activeSelf());
    EXPECT_FALSE(villain->textContainerRect->gameObject().activeSelf());
    EXPECT_TRUE(villain->cardImage->greyed());

    DeckItemBehaviour* mordak = Card("BOS_MORDAK_A");
    EXPECT_EQ(mordak->nameText->text(), "Mordak Vane");
    EXPECT_EQ(mordak->cardImage->sprite(), "FRAME_BOS_MORDAK");
    EXPECT_TRUE(mordak->cardImage->greyed());
}

TEST_F(DeckTest, TheMordakCardIsUnlockedByItsKivet) {
    // The unlock is stored under BOS_MORDAK, though the card's id is BOS_MORDAK_A. Both the card
    // and the detail view must go by the former; looking up the card's own id would leave it grey
    // and locked.
    master->playerData->VexorSetUnlocked("BOS_MORDAK", true, calendar->Now());
    OpenDeck();
    EXPECT_FALSE(Card("BOS_MORDAK_A")->cardImage->greyed());
    Tap("BOS_MORDAK_A");
    EXPECT_TRUE(Detail().isOpen);
    EXPECT_EQ(Detail().largeImage->sprite(), "DETAIL_BOS_MORDAK");
    EXPECT_EQ(Detail().CharaName->text(), "Mordak Vane");
    EXPECT_FALSE(Detail().CharaLevel->gameObject().activeSelf());
    EXPECT_FALSE(Detail().xpSlider->gameObject().activeSelf());
}

TEST_F(DeckTest, LockedCardsExplainWhichKivetToScan) {
    OpenDeck();
    const std::pair<const char*, std::string> cases[] = {
        {"VXR_GALE", std::string("Scanlah Kivets Gale Striker") + kHintEnd},
        {"BOS_MORDAK_A", std::string("Scanlah Kivets Mordak Vane") + kHintEnd},
        {"VXR_NOVA", std::string("Scanlah Kivets Vexor Blaze Runner, Torque Hauler, Gale Striker. ") + kHintEnd},
    };
    for (const auto& [cid, text] : cases) {
        SCOPED_TRACE(cid);
        Tap(cid);
        EXPECT_EQ(WindowText(), text);
        EXPECT_TRUE(Shown("Canvas/InformationWindow/Window"));
        EXPECT_FALSE(Detail().isOpen);
        // The window is closed before the next tap, so that each case has to open it again with
        // its own text.
        Press("Canvas/InformationWindow/Window/Close", 0.2);
    }
}

TEST_F(DeckTest, ACombinedRobotWhosePartsAreCollectedIsFormedAndSaved) {
    PlayerData& player = *master->playerData;
    // These unlocks must come before OpenDeck, which is when combined robots are formed. The save
    // that follows does not yet hold VXR_VORTEX, so finding it in Saved() later proves that
    // opening the deck saved again.
    for (const char* part : {"VXR_QUASAR", "VXR_HALO", "VXR_PISTON"})
        player.VexorSetUnlocked(part, true, calendar->Now());
    master->SavePlayerData();
    OpenDeck();

    EXPECT_TRUE(player.VexorGetUnlocked("VXR_VORTEX"));
    EXPECT_EQ(player.VexorGetEnergy("VXR_VORTEX"), 3);
    EXPECT_FALSE(Card("VXR_VORTEX")->cardImage->greyed());
    EXPECT_EQ(Card("VXR_VORTEX")->susuImage->sprite(), "SUSU_GELAS_3");
    EXPECT_FALSE(player.VexorGetUnlocked("VXR_TITAN"));  // one part of three is missing
    EXPECT_TRUE(Card("VXR_TITAN")->cardImage->greyed());
    const PlayerData saved = Saved();
    EXPECT_TRUE(saved.VexorGetUnlocked("VXR_VORTEX"));
    EXPECT_FALSE(saved.VexorGetUnlocked("VXR_TITAN"));

    Tap("VXR_VORTEX");
    EXPECT_TRUE(Detail().isOpen);
    EXPECT_TRUE(Shown("Canvas/DeckPanel/Detail/Panel/Combiner"));
    // The pose strip moves aside to make room for the combiner button and goes back to normalPos
    // for a robot without one, which the last lines check after another card was opened.
    EXPECT_EQ(Detail().posePanel->anchoredPosition(), deck->combinerPos);
    EXPECT_TRUE(Detail().CharaLevel->gameObject().activeSelf());

    Press("Canvas/DeckPanel/Detail/Panel/Combiner", 0.1);
    ASSERT_TRUE(Shown("Canvas/DeckPanel/CombinerPanel"));
    auto* scan = engine::UIQuery::Find<DeckIntegrationScan>(rt, "Canvas/DeckPanel/CombinerPanel");
    ASSERT_TRUE(scan->init);
    EXPECT_TRUE(rt.log().Contains("set required for VXR_NOVA"));
    // Page 0: the three robots of VXR_NOVA, Blaze Runner by the first of its several pictures.
    EXPECT_EQ(Text("Canvas/DeckPanel/CombinerPanel/Required/Slot0/Name"), "Blaze Runner");
    EXPECT_EQ(
        engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/DeckPanel/CombinerPanel/Required/Slot0/Picture")->sprite(),
        "FRAME_VXR_BLAZE_0");
    EXPECT_TRUE(Shown("Canvas/DeckPanel/CombinerPanel/Required/Slot2"));
    // The second page is VXR_VORTEX: two robots, and its milk glass since it is formed.
    Press("Canvas/DeckPanel/CombinerPanel/Next", 0.5);
    EXPECT_EQ(Text("Canvas/DeckPanel/CombinerPanel/Required/Slot1/Name"), "Halo Scout");
    EXPECT_FALSE(Shown("Canvas/DeckPanel/CombinerPanel/Required/Slot2"));
    EXPECT_TRUE(Shown("Canvas/DeckPanel/CombinerPanel/Pages/Content/VXR_VORTEX/Susu"));
    EXPECT_FALSE(Shown("Canvas/DeckPanel/CombinerPanel/Pages/Content/VXR_NOVA/Susu"));
    Press("Canvas/DeckPanel/CombinerPanel/Close", 0.1);
    EXPECT_FALSE(Shown("Canvas/DeckPanel/CombinerPanel"));

    // A plain robot puts the pose strip back and has no combiner button.
    Press("Canvas/DeckPanel/Detail/Panel/Close", 0.5);
    Tap("VXR_QUASAR");
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Detail/Panel/Combiner"));
    EXPECT_EQ(Detail().posePanel->anchoredPosition(), deck->normalPos);
}

TEST_F(DeckTest, TheDetailShowsStatsPosesAndTheExperienceBar) {
    PlayerData& player = *master->playerData;
    player.VexorSetUnlocked("VXR_UNIT_B", true, calendar->Now());
    player.VexorSetLV("VXR_UNIT_B", 3);
    OpenDeck();
    // Set after the deck is open, so the bar has to be worked out at the tap. Half the threshold
    // of the current level, 3, gives 50, which makes the slider a percentage.
    player.VexorSetEXP("VXR_UNIT_B", master->expTreshold.at(3) / 2);
    Tap("VXR_UNIT_B");
    const CharacterData& c = *master->GetCharData("VXR_UNIT_B");
    DeckDetailBehaviour& d = Detail();
    EXPECT_EQ(d.largeImage->sprite(), "DETAIL_VXR_UNIT_B");
    EXPECT_EQ(d.CharaName->text(), c.charName);
    EXPECT_EQ(d.CharaDetail->text(), c.charStory);
    EXPECT_EQ(d.CharaACC->text(), std::to_string(c.charSPD));
    EXPECT_EQ(d.CharaHP->text(), std::to_string(c.charHP));
    EXPECT_EQ(d.CharaLevel->text(), "Level 3");
    EXPECT_FLOAT_EQ(d.xpSlider->value(), 50);
    ASSERT_EQ(d.poseImages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.poseImages[static_cast<std::size_t>(i)]->sprite(), "FRAME_VXR_UNIT_B_" + std::to_string(i));
        EXPECT_TRUE(d.poseImages[static_cast<std::size_t>(i)]->gameObject().activeSelf());
    }

    // A one-pose robot shows its single picture in the first slot only; a threshold of 0 gives an empty bar.
    Press("Canvas/DeckPanel/Detail/Panel/Close", 0.5);
    player.VexorSetUnlocked("VXR_GALE", true, calendar->Now());
    player.VexorSetLV("VXR_GALE", 2);
    player.VexorSetEXP("VXR_GALE", 40);
    // With 40 points against a threshold of 0 the share would be a division by zero; the expected
    // value is 0, not a full bar.
    master->expTreshold.at(2) = 0;
    Tap("VXR_GALE");
    EXPECT_EQ(d.poseImages[0]->sprite(), "FRAME_VXR_GALE");
    EXPECT_FALSE(d.poseImages[1]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(d.xpSlider->value(), 0);
}

TEST_F(DeckTest, RequestsWhileTheDetailMovesAreIgnored) {
    master->playerData->VexorSetUnlocked("VXR_GALE", true, calendar->Now());
    OpenDeck();
    DeckDetailBehaviour& d = Detail();
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Detail/Panel"));
    EXPECT_EQ(d.panelRect->sizeDelta(), d.closeRect);
    EXPECT_EQ(d.largeImageRect->anchoredPosition(), d.closeImgPos);

    // Calls the controller directly and steps two frames so that the checks fall inside the move;
    // Tap would wait half a second and miss it. Waiting 0.3 seconds is enough for a move to end.
    deck->SelectCard("VXR_GALE");
    Frames(2);
    ASSERT_TRUE(d.isAnimating());
    EXPECT_TRUE(Shown("Canvas/DeckPanel/Detail/Curtain"));
    d.CloseDetail();  // ignored: still opening
    Wait(0.3);
    EXPECT_TRUE(d.isOpen);
    EXPECT_EQ(d.panelRect->sizeDelta(), d.openRect);
    EXPECT_EQ(d.largeImageRect->anchoredPosition(), d.openImgPos);

    deck->CloseDetailPanel();
    Frames(2);
    ASSERT_TRUE(d.isAnimating());
    d.OpenDetail();  // ignored: still closing
    Wait(0.3);
    EXPECT_FALSE(d.isOpen);
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Detail/Panel"));
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Detail/Curtain"));
    EXPECT_EQ(d.largeImageRect->anchoredPosition(), d.closeImgPos);

    // Hiding the deck in the middle of a move lands it where it was going; the card still works afterwards.
    deck->SelectCard("VXR_GALE");
    Frames(2);
    ASSERT_TRUE(d.isAnimating());
    engine::GameObject* panel = rt.Find(kDeck);
    // Switching the panel off ends the move at once with the open size and isOpen set. A move left
    // half done would keep isAnimating true, and the CloseDetail below would then be ignored.
    panel->SetActive(false);
    EXPECT_FALSE(d.isAnimating());
    EXPECT_TRUE(d.isOpen);
    EXPECT_EQ(d.panelRect->sizeDelta(), d.openRect);
    panel->SetActive(true);
    d.CloseDetail();
    Wait(0.3);
    EXPECT_FALSE(d.isOpen);
    EXPECT_FALSE(Shown("Canvas/DeckPanel/Detail/Panel"));
}

}  // namespace
}  // namespace vexor::testing
