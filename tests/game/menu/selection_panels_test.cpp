/*
 * Exercises the menu's map, power-up, robot, gym and car selection, along with two helpers that
 * lay out pages and format power-up text, and the turntable component. The panel tests first
 * change the player data on the shared `master`, then enter the menu, press buttons by path and
 * read back both the widgets and the choices stored on `master`. That order matters, because locks
 * and pages are checked as they stand after the menu was entered. The car tests enter the menu
 * too, but wire up a small panel by hand and start its population themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/page_snapper.h"
#include "engine/ui/turntable.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/menu/char_bot_container_behaviour.h"
#include "game/menu/character_list_panel.h"
#include "game/menu/select_car_behaviour.h"
#include "game/menu/select_char_master_controller.h"
#include "game/menu/select_power_up_behaviour.h"
#include "menu_fixture.h"

namespace vexor::testing {
namespace {

using Pages = std::vector<std::vector<std::string>>;

// Ids come out in reverse and the last page is full whenever there are four or more, so a
// remainder lands on the first page. Five ids leave 5 % 4 = 1 over, which puts "5" alone in front
// of 4, 3, 2, 1; eight divide evenly and leave no short page. An empty list gives no pages at all,
// not one empty page.
TEST(CharacterPages, LaidOutFromTheLastWithTheRemainderFirst) {
    struct Case {
        std::vector<std::string> ids;
        Pages pages;
    };
    const Case cases[] = {
        {{"1", "2", "3", "4", "5"}, {{"5"}, {"4", "3", "2", "1"}}},
        {{"1", "2", "3", "4", "5", "6", "7", "8"}, {{"8", "7", "6", "5"}, {"4", "3", "2", "1"}}},
        {{"1", "2", "3", "4", "5", "6"}, {{"6", "5"}, {"4", "3", "2", "1"}}},
        {{"1"}, {{"1"}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The number of ids differs in every case, so it is enough to name the failing one.
        SCOPED_TRACE(c.ids.size());
        EXPECT_EQ(LayOutCharacterPages(c.ids), c.pages);
    }
}

// The first part of the code is dropped and the rest is read as pairs of name and number, one pair
// to a line. X_ATK_10_DEF_5 thus becomes "ATK 10" and "DEF 5"; a name without a number stands
// alone and an empty code gives empty text. RAND codes take their last word from `charOrigin`, not
// from the digit: PWR_RAND_2 says Nebula for origin 3, but ends after "Vexor " for origin 7.
TEST(PowerUpDetail, TextsFromTheCodeOrTheSeries) {
    struct Case {
        const char* cid;
        int origin;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"CHR_NADIA", 2, "X_HP_20", "HP 20"},
        {"CHR_DIKA", 1, "X_ATK_10_DEF_5", "ATK 10\nDEF 5"},
        {"CHR_GILANG", 3, "PWR_ATK_20_DEF_10_HP_5", "ATK 20\nDEF 10\nHP 5"},
        {"CHR_ODD", 1, "PWR_ATK", "ATK"},
        {"CHR_NONE", 1, "", ""},
        {"CHR_UNIT_A", 1, "PWR_RAND_0", "Use Any Vexor Origin"},
        {"CHR_UNIT_B", 2, "PWR_RAND_1", "Use Any Vexor Stridon"},
        {"CHR_UNIT_C", 3, "PWR_RAND_2", "Use Any Vexor Nebula"},
        {"CHR_UNIT_C", 7, "PWR_RAND_2", "Use Any Vexor "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cid);
        CharacterData character;
        character.charCID = c.cid;
        character.charOrigin = c.origin;
        character.charFUNC = c.code;
        EXPECT_EQ(PowerUpDetailText(character), c.text);
    }
}

class SelectionPanels : public MenuFixture {
protected:
    // A missing button gives false just as a disabled one does, so a check for false needs a path
    // that is known to exist.
    bool Interactable(const std::string& path) {
        auto* button = engine::UIQuery::Find<engine::UIButton>(rt, path);
        return button && button->IsInteractable();
    }
};

TEST_F(SelectionPanels, LockedMapsShowWhatOpensThemOnTheirButton) {
    // Slots count from zero while the buttons count from one, so slot 2 opens Map3. Map2 and Map4
    // stay locked and supply the two hints below.
    master->playerData->MapSetUnlocked(2, true);
    EnterMenu();
    Press("Canvas/MainPanel/Play");
    struct Case {
        const char* button;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"Map2", "Kalahkan 2 bos dari Area CITY", "Menyelesaikan mini game CITY"},
                          Case{"Map4", "Kalahkan 2 bos dari \n SEMUA AREA", "Menyelesaikan mini game \n SEMUA AREA"}}) {
        SCOPED_TRACE(c.button);
        Press(std::string("Canvas/MapPanel/") + c.button, 0.1);
        EXPECT_TRUE(Shown("Canvas/MapPanel/Notice"));
        EXPECT_EQ(engine::UIQuery::Text(rt, "Canvas/MapPanel/Notice/Text1"), c.first);
        EXPECT_EQ(engine::UIQuery::Text(rt, "Canvas/MapPanel/Notice/Text2"), c.second);
        // Both locked maps share one notice, which moves to the position of the button that was
        // pressed.
        EXPECT_EQ(
            engine::UIQuery::Find<engine::UIRect>(rt, "Canvas/MapPanel/Notice")->anchoredPosition(),
            engine::UIQuery::Find<engine::UIRect>(rt, std::string("Canvas/MapPanel/") + c.button)->anchoredPosition());
        // A locked map only explains itself; the player stays on the map panel and nothing
        // advances.
        EXPECT_TRUE(Shown("Canvas/MapPanel"));
    }
    EXPECT_TRUE(engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/MapPanel/Map2")->greyed());
    EXPECT_FALSE(engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/MapPanel/Map3")->greyed());
    // The unlocked map stores its type on `master` and leads straight on to the power-ups.
    Press("Canvas/MapPanel/Map3");
    EXPECT_EQ(master->selectedMap, CoreGameMapType::DESERT);
    EXPECT_TRUE(Shown("Canvas/PowerUpPanel"));
    // Coming back hides the hint.
    Press("Canvas/PowerUpPanel/Back");
    EXPECT_FALSE(Shown("Canvas/MapPanel/Notice"));
}

// Each power-up has a page to itself, and the arrows disappear at the two ends of the row.
TEST_F(SelectionPanels, PowerUpsArePagesWithArrowsDetailsAndLocks) {
    // Dika is unlocked before the menu is entered and Sari is left alone, which gives the checks
    // at the end one usable and one locked entry.
    master->playerData->VexorSetUnlocked("CHR_DIKA", true, calendar->Now());
    EnterMenu();
    Press("Canvas/MainPanel/Play");
    Press("Canvas/MapPanel/Map1");
    const std::string content = "Canvas/PowerUpPanel/Pages/Content/";
    auto* snapper = engine::UIQuery::Find<engine::PageSnapper>(rt, "Canvas/PowerUpPanel/Pages");
    // Sixteen pages make 15 the last index, which the jump further down relies on, so a different
    // count ends the test here.
    ASSERT_EQ(snapper->pageCount(), 16);
    EXPECT_TRUE(rt.log().Contains("try populate power up"));
    EXPECT_FALSE(Shown("Canvas/PowerUpPanel/Previous"));
    EXPECT_TRUE(Shown("Canvas/PowerUpPanel/Next"));
    EXPECT_TRUE(Shown(content + "Kru Origin/SelectionFrame"));
    EXPECT_FALSE(Shown(content + "Kru Stridon/SelectionFrame"));

    // The selection frame follows the current page: moving on by one takes it from the first entry
    // to the second.
    Press("Canvas/PowerUpPanel/Next");
    EXPECT_TRUE(Shown("Canvas/PowerUpPanel/Previous"));
    EXPECT_TRUE(Shown("Canvas/PowerUpPanel/Next"));
    EXPECT_FALSE(Shown(content + "Kru Origin/SelectionFrame"));
    EXPECT_TRUE(Shown(content + "Kru Stridon/SelectionFrame"));
    // No frame is stepped between the jump and the check, so the arrows have to be up to date when
    // the call returns.
    snapper->GoToPage(15, false);
    EXPECT_FALSE(Shown("Canvas/PowerUpPanel/Next"));

    EXPECT_EQ(engine::UIQuery::Text(rt, content + "Kru Stridon/Detail"), "Use Any Vexor Stridon");
    EXPECT_EQ(engine::UIQuery::Text(rt, content + "Dika/Detail"), "ATK 10\nDEF 5");
    // An entry that accepts any robot of a series gets the special background; one for a single
    // character gets the plain one.
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, content + "Kru Stridon/Background")->sprite(),
              "POWERUP_BG_SPECIAL");
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, content + "Dika/Background")->sprite(), "POWERUP_BG");
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, content + "Dika/Susu")->sprite(), "SUSU_GELAS_3");
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, content + "Dika/Picture")->sprite(), "FRAME_CHR_DIKA");
    // A locked entry shows it twice: its button does not react, and its name is darker than the
    // full white of an unlocked one.
    EXPECT_FALSE(Interactable(content + "Sari"));
    EXPECT_LT(engine::UIQuery::Find<engine::UIText>(rt, content + "Sari/Name")->color().r, 1);
    EXPECT_TRUE(Interactable(content + "Dika"));
    EXPECT_EQ(engine::UIQuery::Find<engine::UIText>(rt, content + "Dika/Name")->color(), engine::Color::White());
}

// Being unlocked or having energy is enough on its own. Torque is unlocked with its energy set to
// 0, Unit Beta has energy as a starter, and Echo Phantom has neither, so only the last one is
// refused.
TEST_F(SelectionPanels, RobotsAreUsableWhenUnlockedOrWithEnergyAndShowTheirPoseModel) {
    master->playerData->VexorSetUnlocked("VXR_TORQUE", true, calendar->Now());
    master->playerData->VexorSetEnergy("VXR_TORQUE", 0);
    master->playerData->VexorSetLV("VXR_TORQUE", 4);
    EnterMenu();
    Press("Canvas/MainPanel/Play");
    Press("Canvas/MapPanel/Map1");
    Press("Canvas/PowerUpPanel/Skip");
    const std::string pages = "Canvas/CharacterPanel/Pages/Content/";
    auto* snapper = engine::UIQuery::Find<engine::PageSnapper>(rt, "Canvas/CharacterPanel/Pages");
    ASSERT_EQ(snapper->pageCount(), 8);  // 29 robots: one, then seven pages of four.
    EXPECT_EQ(rt.Find(pages + "Page0")->childCount(), 1u);
    EXPECT_TRUE(Shown(pages + "Page0/Echo Phantom"));
    EXPECT_TRUE(Interactable(pages + "Page7/Unit Beta"));      // starter, energy 1
    EXPECT_TRUE(Interactable(pages + "Page7/Torque Hauler"));  // unlocked, energy 0
    EXPECT_FALSE(Interactable(pages + "Page0/Echo Phantom"));  // never scanned, energy 0
    EXPECT_TRUE(engine::UIQuery::Find<engine::UIImage>(rt, pages + "Page0/Echo Phantom/Picture")->greyed());
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, pages + "Page7/Torque Hauler/Susu")->sprite(), "SUSU_GELAS_0");

    // A robot is already chosen when the panel opens: its name and pose model are there before any
    // robot has been pressed.
    EXPECT_EQ(engine::UIQuery::Text(rt, "Canvas/CharacterPanel/Name"), "Unit Beta");
    EXPECT_TRUE(Shown("Canvas/CharacterPanel/PoseContainer/VXR_UNIT_B_POSE"));
    // Choosing a robot updates the id and picture on `master`, the level text and the experience
    // bar, and swaps the visible pose.
    Press(pages + "Page7/Torque Hauler", 0);
    EXPECT_EQ(master->selectedCID, "VXR_TORQUE");
    EXPECT_EQ(master->selectedCharImg, "FRAME_VXR_TORQUE");
    EXPECT_EQ(engine::UIQuery::Text(rt, "Canvas/CharacterPanel/Level"), "LEVEL 4");
    EXPECT_EQ(engine::UIQuery::Find<engine::UISlider>(rt, "Canvas/CharacterPanel/ExpBar")->value(), 0);
    EXPECT_FALSE(Shown("Canvas/CharacterPanel/PoseContainer/VXR_UNIT_B_POSE"));
    EXPECT_TRUE(Shown("Canvas/CharacterPanel/PoseContainer/VXR_TORQUE_POSE"));
    // The pointer is taken while the model is hidden. Comparing it after the robot is chosen again
    // tells a model that was hidden from one that was destroyed and rebuilt, and the child count
    // of two confirms one model per robot shown.
    engine::GameObject* beta = rt.Find("Canvas/CharacterPanel/PoseContainer/VXR_UNIT_B_POSE");
    Press(pages + "Page7/Unit Beta", 0);
    EXPECT_EQ(rt.Find("Canvas/CharacterPanel/PoseContainer/VXR_UNIT_B_POSE"), beta);  // cached, not made again
    EXPECT_EQ(rt.Find("Canvas/CharacterPanel/PoseContainer")->childCount(), 2u);
    EXPECT_NE(beta->GetComponent<engine::Turntable>(), nullptr);
}

// Slot 1 opens the PumpUp gym and removes both its lock and its lock text. Dance is usable without
// any unlock in this test, while ChainReaction stays greyed, locked and unresponsive.
TEST_F(SelectionPanels, GymsOpenWithTheirMapSlot) {
    master->playerData->MapSetUnlocked(1, true);
    EnterMenu();
    Press("Canvas/MainPanel/Gym");
    EXPECT_TRUE(Interactable("Canvas/GymPanel/Dance"));
    EXPECT_TRUE(Interactable("Canvas/GymPanel/PumpUp"));
    EXPECT_FALSE(Shown("Canvas/GymPanel/PumpUp/Lock"));
    EXPECT_FALSE(Shown("Canvas/GymPanel/PumpUp/LockText"));
    EXPECT_FALSE(Interactable("Canvas/GymPanel/ChainReaction"));
    EXPECT_TRUE(Shown("Canvas/GymPanel/ChainReaction/Lock"));
    EXPECT_TRUE(engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/GymPanel/ChainReaction")->greyed());
    Press("Canvas/GymPanel/PumpUp");
    EXPECT_EQ(master->nextSceneName, "BrivantaGym_VexorPumpUp");
}

// Builds a car panel without the rest of the menu, so that one class serves both the car and the
// hill variant.
class CarSelection : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        EnterMenu();  // Loads the character table.
        // Every character gets a model under both suffixes, for example VXR_VOLT_CAR and
        // VXR_VOLT_HILL. A loaded model therefore can't be what decides who is listed, as the
        // first test below still finds just 18 robots.
        for (const char* suffix : {"_CAR", "_HILL"})
            for (const auto& [cid, data] : master->characterDatas)
                master->loadedObjects[cid + suffix] = engine::Asset::Of<engine::ObjectTemplate>(
                    "template",
                    std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"PoseModel", ""}));
    }
    // Object names matter here, because the tests find pages and models by paths such as
    // CarPanel/Models. The fields are filled in after the component is added, and the callers step
    // one frame before they start the population and three more before they read the result.
    SelectCarBehaviour* Build(bool hill) {
        engine::GameObject* panel = rt.CreateGameObject("CarPanel");
        engine::GameObject* view = rt.CreateGameObject("Pages", panel);
        view->AddComponent<engine::UIRect>();
        auto* snapper = view->AddComponent<engine::PageSnapper>();
        snapper->axis = engine::SnapAxis::Vertical;
        auto* car = panel->AddComponent<SelectCarBehaviour>();
        car->snapper = snapper;
        car->isHill = hill;
        car->nameText = rt.CreateGameObject("Name", panel)->AddComponent<engine::UIText>();
        car->modelContainer = rt.CreateGameObject("Models", panel);
        return car;
    }
};

TEST_F(CarSelection, ListsTheRobotsWithACarFormAndPicksTheFirstCar) {
    master->selectedCID = "VXR_UNIT_A";  // no car form of its own
    SelectCarBehaviour* car = Build(false);
    Frames(1);
    car->StartPopulateCar();
    Frames(3);
    // Everything below reads the finished list, so the test stops here if it was not built.
    ASSERT_TRUE(car->isBuilt);
    EXPECT_EQ(car->items().size(), 18u);
    // Cars use the same kind of pages as robots: 18 % 4 = 2, so the first page holds two.
    EXPECT_EQ(rt.Find("CarPanel/Pages/Content/Page0")->childCount(), 2u);
    // Neither locks nor energy play a part in this list: each item is active and its glass picture
    // is hidden.
    for (const auto& [id, item] : car->items()) {
        EXPECT_TRUE(item->activated()) << id;
        EXPECT_FALSE(item->susuImage->gameObject().activeSelf()) << id;
    }
    // The first car is picked without a press, and its id is the robot's id with the suffix added.
    EXPECT_EQ(master->selectedCarCID, "VXR_UNIT_B_CAR");
    EXPECT_TRUE(Shown("CarPanel/Models/VXR_UNIT_B_CAR"));
    ASSERT_TRUE(engine::UIQuery::Press(rt, "CarPanel/Pages/Content/Page0/Volt Charger"));
    EXPECT_EQ(master->selectedCarCID, "VXR_VOLT_CAR");
    EXPECT_EQ(car->cachedModelCount(), 2u);

    // Switching the panel off drops both cached models and the pointer to the visible one at once,
    // with no frame in between.
    car->gameObject().SetActive(false);
    EXPECT_EQ(car->cachedModelCount(), 0u);
    EXPECT_EQ(car->shownModel(), nullptr);
}

TEST_F(CarSelection, TheHillRaceTakesHillModelsAndARobotWithACarGetsNoList) {
    master->selectedCID = "VXR_UNIT_A";
    SelectCarBehaviour* hill = Build(true);
    Frames(1);
    hill->StartPopulateCar();
    Frames(3);
    EXPECT_EQ(master->selectedCarCID, "VXR_UNIT_B_HILL");
    // The first panel has to go before the next is built, so that two objects named CarPanel never
    // coexist and the results below come from the second alone.
    rt.DestroyImmediate(&hill->gameObject());

    master->selectedCID = "VXR_BLAZE";
    // The hill panel left its own pick here. Without clearing it, the last check could not tell
    // that the second panel picked nothing.
    master->selectedCarCID.clear();
    SelectCarBehaviour* own = Build(false);
    Frames(1);
    own->StartPopulateCar();
    Frames(3);
    EXPECT_FALSE(own->isBuilt);
    EXPECT_TRUE(own->items().empty());
    EXPECT_EQ(master->selectedCarCID, "");
}

TEST(Turntable, TurnsOnceEverySevenSecondsFromARestOnEachEnabling) {
    engine::Runtime rt;
    engine::GameObject* model = rt.CreateGameObject("model");
    // Starts away from identity, so that the final check can show the rotation being reset and not
    // merely left alone.
    model->transform().SetLocalRotation({0, 1, 0, 0});
    auto* turn = model->AddComponent<engine::Turntable>();
    rt.Step(0.1);
    // With the step before the loop this makes 35 steps of 0.1 s, or 3.5 s: half of the seven
    // seconds and so 180 degrees. One step is worth about 5.1 degrees, so the tolerance of 0.5
    // notices a single missing step.
    for (int i = 0; i < 34; ++i)
        rt.Step(0.1);
    EXPECT_NEAR(turn->angle(), 180, 0.5);
    // The w of a rotation is the cosine of half its angle, which is 0 for a half turn.
    EXPECT_NEAR(model->transform().localRotation().w, 0, 0.01);
    model->SetActive(false);
    model->SetActive(true);
    EXPECT_EQ(turn->angle(), 0);
    EXPECT_EQ(model->transform().localRotation(), engine::Quat::Identity());
}

}  // namespace
}  // namespace vexor::testing
