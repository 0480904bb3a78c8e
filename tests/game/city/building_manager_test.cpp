/*
 * Moves a tagged player object up to city buildings, calls their trigger handlers directly, and
 * reads the outcome from the posted messages and the game master's map status. A typical test
 * enters a level, then goes through WalkTo, Answer and WalkAway, checking the last window, the
 * requested scene or a slot's canUse flag. The slots in coreMapStatus are the shared state: the
 * master holds them rather than the scene, so a used facility stays used across scene loads.
 * WalkTo must come before WalkAway, because it creates the player. The last test needs no level
 * and exercises the map parser alone.
 */
#include <gtest/gtest.h>

#include "game/city/map_data_so.h"

#include <set>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/city/building_behaviour.h"
#include "game/city/city_types.h"
#include "level_fixture.h"

namespace vexor::testing {
namespace {

class BuildingsTest : public LevelFixture {
protected:
    // Gives null both while there is no building container and when no child has that name, so a
    // test can assert that a slot stayed empty.
    engine::GameObject* Building(const std::string& name) const {
        return buildings->buildingContainer ? buildings->buildingContainer->FindChild(name) : nullptr;
    }
    /// The player walks into `name`'s sensor and up to it (or stays `distance` away).
    void WalkTo(const std::string& name, float distance = 5) {
        engine::GameObject* b = Building(name);
        // A fatal assert leaves this helper but not the calling test, which carries on with its
        // next line.
        ASSERT_NE(b, nullptr) << name;
        // One player object serves the whole test. A test that enters another scene has to set
        // `player` to null first, so that a new one is made there.
        if (!player) {
            player = rt.CreateGameObject("Player");
            player->SetTag("Player");
            playerCollider = player->AddComponent<engine::SphereCollider>();
        }
        // The position is set before the handler runs, so the building sees the player already
        // near. The two frames give it time to post its window before the test looks.
        player->transform().SetPosition(b->transform().position() + engine::Vec3{distance, 0, 0});
        b->GetComponent<BuildingBehaviour>()->OnTriggerEnter(*playerCollider);
        Frames(2);
    }
    // Needs an earlier WalkTo, since it uses `player` and the building unchecked. The player is
    // moved 25 units off and two frames pass before the exit handler is called, so distance and
    // trigger agree that the approach is over.
    void WalkAway(const std::string& name) {
        player->transform().SetPosition(Building(name)->transform().position() + engine::Vec3{25, 0, 0});
        Frames(2);
        Building(name)->GetComponent<BuildingBehaviour>()->OnTriggerExit(*playerCollider);
        Frames(1);
    }
    // `window` is the number the offer was shown with: 1 for a boss battle, 2 for the minigame, 3
    // for the gym and 4 for the scan. `button` 0 accepts and 1 cancels.
    void Answer(int window, int button) {
        Post(DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE, DvPayload(DvIntPair{window, button}));
        Frames(1);
    }
    // The payload reads the other way round from the helper's name: after CAR is posted the altar
    // makes its offer, and after ROBOT it asks the player to transform. Keep the pair as it is
    // when adding tests.
    void BecomeRobot() {
        Post(DvMessageCenter::HACKNSLASH_CAMERATARGET_CHANGE_OFFSET, DvPayload(VexorState::VexorState_CAR));
    }
    void BecomeCar() {
        Post(DvMessageCenter::HACKNSLASH_CAMERATARGET_CHANGE_OFFSET, DvPayload(VexorState::VexorState_ROBOT));
    }
    engine::GameObject* player = nullptr;
    engine::SphereCollider* playerCollider = nullptr;
};

TEST_F(BuildingsTest, AltarsTakeFourDrawnSpotsThatAReturnVisitKeeps) {
    Enter();
    std::set<int> ids;
    for (int slot = 0; slot < 4; ++slot) {
        const BuildingData& data = master->coreMapStatus.buidingDatas[static_cast<std::size_t>(slot)];
        EXPECT_GE(data.buildingID, 10);
        EXPECT_LE(data.buildingID, 15);
        ids.insert(data.buildingID);
        EXPECT_TRUE(data.canUse);
    }
    // A set drops duplicates, so a size of 4 proves that no spot was drawn twice.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(master->coreMapStatus.buidingDatas[3].buildingType, BuildingType::MINIGAME_ALTAR);
    auto* altar = Building("Boss Altar 1")->GetComponent<BossAltarBuildingBehaviour>();
    ASSERT_NE(altar, nullptr);
    EXPECT_EQ(altar->bossAreaID, 1);
    EXPECT_FALSE(altar->bosCID.empty());
    // The number in an altar's name is its slot index, so "Boss Altar 1" must carry the data of
    // slot 1.
    EXPECT_EQ(altar->buildingData.bossSpawnPos, master->coreMapStatus.buidingDatas[1].bossSpawnPos);
    ASSERT_NE(Building("Minigame_Altar 3"), nullptr);
    ASSERT_NE(Building("GymBuilding"), nullptr);
    ASSERT_NE(Building("City Block"), nullptr);
    // Intro over: one arrow per facility, each with the building's negative id, by the building's kind.
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_ADD), 5);
    const auto* arrow = Last(DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_ADD)->GetRecord<GuideArrowData>();
    EXPECT_EQ(arrow->arrowObject.templateName, "GuideArrow");
    // The newest arrow belongs to slot 3. A building id of 12, for example, gives the arrow id
    // -12.
    EXPECT_EQ(arrow->arrowID, -master->coreMapStatus.buidingDatas[3].buildingID);

    // A copy taken before the reload. Only the ids are compared later, so the change to slot 2 on
    // the next line does not disturb it.
    const auto before = master->coreMapStatus.buidingDatas;
    master->coreMapStatus.buidingDatas[2].canUse = false;  // won earlier in the run
    rt.LoadScene("MainMenu_Scene");
    Frames(2);
    Enter();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(master->coreMapStatus.buidingDatas[static_cast<std::size_t>(slot)].buildingID,
                  before[static_cast<std::size_t>(slot)].buildingID);
    // The rebuilt altar takes its flag from the slot. Altar 0, left untouched, shows that the
    // reload does not close the others along with it.
    EXPECT_FALSE(Building("Boss Altar 2")->GetComponent<BuildingBehaviour>()->canUse);
    EXPECT_TRUE(Building("Boss Altar 0")->GetComponent<BuildingBehaviour>()->canUse);
}

TEST_F(BuildingsTest, TooFewSpotsLeaveSlotsEmptyWithAContentError) {
    // One altar spot for several altar slots: slot 0 takes it and slot 1 finds nothing left. The
    // level must still go on to set up its player.
    SetLayout(R"({"stageMap":[{"objectName":"PlayerSpawn","position":[0,0,0]},)"
              R"({"objectName":"BossAltar","position":[5,0,5],"objectID":7}]})");
    Enter();
    EXPECT_NE(Building("Boss Altar 0"), nullptr);
    EXPECT_EQ(Building("Boss Altar 1"), nullptr);
    EXPECT_TRUE(Logged("too few BossAltar spots"));
    EXPECT_GE(Count(DvMessageCenter::HACKNSLASH_PLAYER_SETUP), 1);
}

TEST_F(BuildingsTest, TheAltarOffersItsBattleOnlyToARobotWithNoEnemiesNear) {
    Enter();
    auto* altar = Building("Boss Altar 0")->GetComponent<BossAltarBuildingBehaviour>();
    // The boss has to be unlocked, or the altar would offer the scan (window 4) instead of the
    // battle.
    master->playerData->VexorSetUnlocked(altar->bosCID, true, engine::DateTime(2026, 12, 25, 9, 0));
    AddCharacter(altar->bosCID, 30);
    AddTemplate(altar->bosCID);

    // The count stays in force until another is posted, so the zero below is needed before the
    // robot check can be reached. The expected text asks the player to defeat the nearby enemies
    // first.
    Post(DvMessageCenter::HACKNSLASH_BROADCAST_NEARENEMY_COUNT, DvPayload(std::int32_t{2}));
    WalkTo("Boss Altar 0");
    EXPECT_EQ(LastWindowText(), "Kalahkan musuh disekitarmu untuk menggunakan fasilitas ini");
    WalkAway("Boss Altar 0");
    Post(DvMessageCenter::HACKNSLASH_BROADCAST_NEARENEMY_COUNT, DvPayload(std::int32_t{0}));

    BecomeCar();
    WalkTo("Boss Altar 0");
    EXPECT_EQ(LastWindowText(),
              "Kamu harus sedang dalam mode ROBOT untuk menggunakan fasilitas ini. \n Ayo lakukan TRANSFORM sekarang!");
    WalkAway("Boss Altar 0");
    BecomeRobot();
    WalkTo("Boss Altar 0");
    EXPECT_EQ(LastWindowId(), 1);
    EXPECT_EQ(LastWindowText(), "Ayo kalahkan " + altar->bosName + " dan dapatkan EXP tambahan");
    Wait(1.4);
    EXPECT_TRUE(altar->hologramContainer->activeSelf());

    // Cancel keeps it usable: walking away and back offers it again.
    Answer(1, 1);
    EXPECT_TRUE(altar->canUse);
    const int walkIns = Count(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN);
    // Entering again without an exit in between must not post a second walk-in. Only after the
    // WalkAway below does the count rise, by exactly one.
    WalkTo("Boss Altar 0", 5);
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN), walkIns) << "once per approach";
    WalkAway("Boss Altar 0");
    EXPECT_FALSE(altar->hologramContainer->activeSelf());
    WalkTo("Boss Altar 0");
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN), walkIns + 1);

    // OK starts the battle: the altar and the plain buildings close; the end removes its arrow for the run.
    Answer(1, 0);
    // Fatal, because the checks below make sense only in a running battle.
    ASSERT_EQ(Count(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START), 1);
    EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_PLAYER_WARP)->ValueOr(engine::Vec3{}),
              master->coreMapStatus.buidingDatas[0].playerStartPos);
    EXPECT_TRUE(altar->isFighting);
    EXPECT_TRUE(altar->FightContainer->activeSelf());
    EXPECT_FALSE(altar->canUse);
    EXPECT_FALSE(Building("GymBuilding")->GetComponent<BuildingBehaviour>()->canUse);
    // The fight is ended in steps: an HP post of zero, a wait of 5.2 seconds, then the button
    // post. The flags are read only after the last of them.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(0.0f));
    Wait(5.2);
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{5}));
    EXPECT_FALSE(altar->isFighting);
    // The result is stored in the slot, which is what keeps the altar closed on a later visit,
    // while the gym was closed just for the fight.
    EXPECT_FALSE(master->coreMapStatus.buidingDatas[0].canUse);
    EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE)->ValueOr<std::int32_t>(0), -altar->buildingID);
    EXPECT_TRUE(Building("GymBuilding")->GetComponent<BuildingBehaviour>()->canUse);
    const int offers = Count(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN);
    WalkAway("Boss Altar 0");
    WalkTo("Boss Altar 0");
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN), offers) << "a won altar offers nothing";
}

TEST_F(BuildingsTest, ALockedBossOffersTheScanAndFacilitiesLeadToTheMapsGames) {
    Enter();
    auto* altar = Building("Boss Altar 0")->GetComponent<BossAltarBuildingBehaviour>();
    // Nothing has unlocked the boss in this test, so the altar asks for a scan first. Accepting
    // must both select that boss's character id and request the scan scene.
    WalkTo("Boss Altar 0");
    EXPECT_EQ(LastWindowId(), 4);
    EXPECT_EQ(LastWindowText(), "Untuk menggunakan fitur ini, kamu harus menscan kivets " + altar->bosName +
                                    " terlebih dahulu. Scan sekarang?");
    Answer(4, 0);
    EXPECT_EQ(master->selectedScanCID, altar->bosCID);
    EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL)->ValueOr(std::string()), "ScanKivets_Scene");

    struct Case {
        const char* scene;
        const char* building;
        int window;
        const char* text;
        const char* target;
        std::size_t slot;
    };
    for (const Case c : {Case{"VexorCoreGame_Level1", "GymBuilding", 3,
                              "Ayo mainkan Brivanta Gym untuk naikkan level Vexor!", "BrivantaGym_VexorDance", 4},
                         Case{"VexorCoreGame_Level2", "Minigame_Altar 3", 2,
                              "Ayo mainkan Extra Challenge untuk extra score!", "VexorMiniGame_Colloseum", 3}}) {
        SCOPED_TRACE(c.scene);
        // Empty slots make the next Enter start a new run, so the spots are drawn afresh and a
        // facility used in the previous case is open again.
        master->coreMapStatus = {};
        player = nullptr;
        Enter(c.scene);
        WalkTo(c.building);
        EXPECT_EQ(LastWindowId(), c.window);
        EXPECT_EQ(LastWindowText(), c.text);
        Answer(c.window, 0);
        EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL)->ValueOr(std::string()), c.target);
        // Accepting uses the facility up at once, before the player has come back from the game it
        // leads to.
        EXPECT_FALSE(master->coreMapStatus.buidingDatas[c.slot].canUse);
        Wait(1.1);
    }
}

TEST_F(BuildingsTest, AFallenRobotIsOfferedNothingAndAnOfferShowingIsTakenAway) {
    using M = DvMessageCenter;
    Enter();
    WalkTo("Minigame_Altar 3");
    ASSERT_EQ(LastWindowId(), 2);
    const int offers = Count(M::INFOWINDOW_CONTENT_UPDATE);

    // The robot falls with the offer showing: the offer goes, and an answer that was already on its way is void.
    Post(M::HACKNSLASH_BATTLE_PLAYER_DEAD);
    Frames(1);
    // The fallback is true, so a post without a usable payload fails the check just as an open
    // window would.
    EXPECT_FALSE(Last(M::INFOWINDOW_STATE_UPDATE)->ValueOr(true));
    // The late acceptance must neither request a scene nor use up slot 3.
    Answer(2, 0);
    EXPECT_EQ(Count(M::HACKNSLASH_BROADCAST_CHANGE_LEVEL), 0);
    EXPECT_TRUE(master->coreMapStatus.buidingDatas[3].canUse);

    // Nothing else is offered for the rest of the run.
    WalkTo("GymBuilding");
    EXPECT_EQ(Count(M::INFOWINDOW_CONTENT_UPDATE), offers);
}

TEST(MapLayout, StarScoresAreThreeRisingWholeNumbersWhenGiven) {
    constexpr const char* kEntry = R"({"objectName":"PlayerSpawn","templateKey":"Spawn Point"})";
    // An empty `stars` leaves the key out altogether, while "[130,260,390]" is appended after the
    // stage map as the value of "starScores".
    auto layout = [&](const std::string& stars) {
        return std::string(R"({"stageMap":[)") + kEntry + "]" + (stars.empty() ? "" : R"(,"starScores":)" + stars) +
               "}";
    };
    std::string error;
    const auto plain = MapDataSO::FromJson(layout(""), &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->starScores.empty()) << "a city map has none";
    const auto rated = MapDataSO::FromJson(layout("[130,260,390]"), &error);
    ASSERT_TRUE(rated) << error;
    EXPECT_EQ(rated->starScores, (std::vector<int>{130, 260, 390}));
    // In order: too few, not rising, negative, fractional, not a list, and too many. The message
    // must mention "star", so that a layout refused for another reason does not pass for this one.
    for (const char* bad : {"[130,260]", "[130,130,390]", "[-1,260,390]", "[1.5,260,390]", "\"130\"", "[1,2,3,4]"}) {
        EXPECT_FALSE(MapDataSO::FromJson(layout(bad), &error)) << bad;
        EXPECT_NE(error.find("star"), std::string::npos) << bad << ": " << error;
    }
}

}  // namespace
}  // namespace vexor::testing
