/*
 * Builds each template in the content's city model directory and checks its tag and the volumes a
 * fight relies on, then lets a robot and an enemy built from such templates meet. The first test
 * takes its list from the directory, so a new model file is checked without being named here. The
 * second drives the city by messages and reads the outcome from the player's and the enemy's
 * fields.
 */
#include <filesystem>

#include "city_fixture.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/city/character_manager.h"
#include "game/city/enemy_main_game_behaviour.h"

namespace vexor::testing {
namespace {

using M = DvMessageCenter;

TEST_F(CityFixture, EveryCityModelBuildsFromContentWithItsVolumes) {
    int robots = 0, fighters = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(VEXOR_CONTENT_DIR) / "models" / "city")) {
        const std::string cid = file.path().stem().string();
        SCOPED_TRACE(cid);
        // An empty log at the start of each pass ties the failure text and the error check below
        // to this model.
        rt.log().Clear();
        const engine::ObjectTemplate model = CityModel(cid);
        engine::GameObject* root = rt.Instantiate(engine::TemplateData{model.templateName, cid, model.data});
        ASSERT_NE(root, nullptr) << (rt.log().Lines().empty() ? "" : rt.log().Lines().back().text);
        EXPECT_FALSE(rt.log().Contains("", engine::LogLevel::Error));
        // The prefix decides the checks: a file without it counts as a fighter and must carry the
        // Enemy tag.
        if (cid.starts_with("VXR_")) {
            ++robots;
            EXPECT_EQ(root->tag(), "Player");
            EXPECT_NE(root->FindDescendantWithTag("PlayerCameraTarget"), nullptr);
            for (const char* volume : {"Sensor", "AttackRight", "AttackLeft", "AttackKick", "SpecialSphere"})
                EXPECT_NE(root->Find(volume)->GetComponent<engine::SphereCollider>(), nullptr) << volume;
        } else {
            ++fighters;
            EXPECT_EQ(root->tag(), "Enemy");
            EXPECT_NE(root->GetComponent<engine::CapsuleCollider>(), nullptr);
            EXPECT_NE(root->Find("Detection"), nullptr);
            EXPECT_NE(root->Find("AttackSphere"), nullptr);
        }
        rt.DestroyImmediate(root);
    }
    // Robots are counted exactly, so adding or removing one changes this number, while fighters
    // only need to reach 15.
    EXPECT_EQ(robots, 29);
    EXPECT_GE(fighters, 3 + 12);
}

TEST_F(CityFixture, ARobotFromContentStrikesAnEnemyFromContentAndDrivesAway) {
    master->loadedObjects[kRobot] = engine::Asset::Of<engine::ObjectTemplate>(
        "template", std::make_shared<const engine::ObjectTemplate>(CityModel("VXR_BLAZE")));
    EnterCity();
    manager->SetupEnemyData(CityModel("ENY_SCRAPPER"), master->characterDatas.at(kEnemy), 1, 30, 0);
    // A single enemy keeps the search by type and the target count of 1 unambiguous.
    manager->enemyMaxPerSpawn = 1;
    manager->AddEnemyHotSpot({0, 0, 2});
    Post(M::HACKNSLASH_BROADCAST_INTRO_FINISHED);
    Seconds(1);
    auto* enemy = rt.FindObjectOfType<EnemyMainGameBehaviour>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->playerIsFound) << "the robot is inside its detection volume";
    ASSERT_EQ(playerMain->targets.size(), 1u) << "the enemy is inside the robot's sensor";

    Post(M::VB_INPUT_MNGR_BUTTON_01);  // The opening strike: the clip's right hand lands.
    Seconds(0.6);
    EXPECT_EQ(playerMain->currentTarget, 1);
    // One hit of 30 against defence 0.25 takes 30 x 0.75 = 22.5 and leaves 37.5; a second would
    // leave 15.
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60 - 22.5f);

    Post(M::UIBUTTON_CHARGE_FINISHED, DvPayload(std::int32_t{0}));
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Seconds(1.5);
    EXPECT_EQ(playerMain->vexorState, VexorState::VexorState_CAR);
    EXPECT_TRUE(playerMain->player->FindChild("Car")->activeSelf());
}

}  // namespace
}  // namespace vexor::testing
