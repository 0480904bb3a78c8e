/*
 * Checks the player's robot in the city: its statistics, health, movement, change between robot
 * and car, combo, special attack and warp to a boss battle. A test enters the city through the
 * fixture, posts the notifications that input, gauges and enemies would send, lets frames pass and
 * then reads playerMain, the model or the recorded posts. Some changes are checked right after a
 * post and others after one or more frames, so the places of the Frames and Seconds calls are part
 * of what is tested. Button 01 is the attack, 02 the transformation and 03 the special attack.
 */
#include "city_fixture.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/nav/navigation.h"
#include "game/city/character_manager.h"
#include "game/city/movement_controller.h"

namespace vexor::testing {
namespace {

using M = DvMessageCenter;

class PlayerTest : public CityFixture {
protected:
    engine::GameObject& Model() { return *playerMain->player; }
    engine::Vec3 Where() { return Model().transform().position(); }
    void Axis(engine::Vec2 v) { Post(M::VB_INPUT_MNGR_RAW_AXIS, DvPayload(v)); }
    // The payload picks the gauge: 0 is the transformation's, 1 the special attack's.
    void FillTransformGauge() { Post(M::UIBUTTON_CHARGE_FINISHED, DvPayload(std::int32_t{0})); }
    void Hit(int damage) { Post(M::HACKNSLASH_BATTLE_PLAYER_GOT_HIT, DvPayload(std::int32_t(damage))); }
};

TEST_F(PlayerTest, StatisticsComeFromTheTableAtTheRobotsLevelWithThePowerUp) {
    struct Case {
        const char* what;
        int level;
        const char* powerUp;
        float health, defense;
    };
    // At level 2 the defense is 338 / 400 x 0.25 = 0.21125 and the health 400 + (400 x 0.25 + 2) =
    // 502. CHR_SHIELD gives a fifth more health, 400 to 480, and a tenth more defense, 0.2 to
    // 0.22.
    const Case cases[] = {
        {"level 1", 1, "", 400, 0.2f},
        {"level 2 with multiplier 2", 2, "", 502, ((16 + 2) + 320) / 400.0f * 0.25f},
        {"level 1 with a power-up", 1, "CHR_SHIELD", 480, 0.22f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        master->playerData->VexorSetLV(kRobot, c.level);
        master->selectedPowerUp = c.powerUp;
        EnterCity();
        EXPECT_FLOAT_EQ(playerMain->health, c.health);
        EXPECT_FLOAT_EQ(playerMain->defense, c.defense);
        EXPECT_FLOAT_EQ(playerMain->currentHealth, c.health);
        EXPECT_TRUE(playerMain->hasTransform);
        EXPECT_EQ(Model().tag(), "Player");
        // Recorded posts outlast a case, so they are cleared before the next EnterCity.
        recorders.at(M::HACKNSLASH_PLAYER_READY)->posts.clear();
    }
}

TEST_F(PlayerTest, AReturnVisitStartsWithTheStoredHealthAndARepairKitMayPassTheMaximum) {
    master->coreMapStatus.hasVisitCoreMap = true;
    master->coreMapStatus.playerLastHP = 150;
    EnterCity();
    EXPECT_FLOAT_EQ(playerMain->currentHealth, 150);
    Post(M::GAMEMANAGER_ITEM_HEAL, DvPayload(std::int32_t{300}));
    // 150 + 300 is not cut to the maximum of 400, so the percentage is 450 / 400 = 112.5.
    EXPECT_FLOAT_EQ(playerMain->currentHealth, 450);
    EXPECT_FLOAT_EQ(playerMain->HealthPercent(), 112.5f);
}

TEST_F(PlayerTest, HitsLoseTheUnabsorbedShareAndTheLastOneKillsOnce) {
    EnterCity();
    playerMain->defense = 0.05f;
    // With 5 % absorbed, 40 takes 38 from 400. The next hit is worth 950 against the 362 left and
    // stops at 0, and a hit on the dead robot announces no second death.
    Hit(40);
    EXPECT_FLOAT_EQ(playerMain->currentHealth, 362);
    Hit(1000);
    EXPECT_FLOAT_EQ(playerMain->currentHealth, 0);
    EXPECT_FALSE(playerMain->isAlive);
    EXPECT_FALSE(playerMain->canMove);
    Hit(10);
    EXPECT_EQ(Count(M::HACKNSLASH_BATTLE_PLAYER_DEAD), 1);
    Post(M::HACKNSLASH_BATTLE_BOSS_DIE);
    ASSERT_EQ(Count(M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP), 1);
    EXPECT_FLOAT_EQ(Posts(M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP)[0].ValueOr(0.0f), 1.0f);
}

TEST_F(PlayerTest, MovesRelativeToTheCameraWalkingOrRunningAndFalls) {
    EnterCity({0, 3, 0});
    Seconds(1);
    EXPECT_NEAR(Where().y, 0, 0.1f);  // Fell onto the ground.
    auto basis = std::make_shared<CameraBasisData>();
    // The tilt must not cost speed or push the robot down: the run is measured against the full 20
    // units a second.
    basis->forward = {1, -0.5f, 0};  // The camera looks along +x, tilted down.
    basis->right = {0, 0, -1};
    Post(M::HACKNSLASH_BROADCAST_MAINCAMERA_TRANS, DvPayload::Record(basis));
    const engine::Vec3 start = Where();
    for (int i = 0; i < 30; ++i) {
        Axis({0, 1});
        Frames(1);
    }
    const engine::Vec3 run = Where() - start;
    EXPECT_NEAR(run.x, 20 * 0.5f, 1.0f);  // 20 units a second for half a second, along the camera's forward.
    EXPECT_NEAR(run.z, 0, 0.2f);
    // The pace is one of two steps, not a share of the push: 20 x 0.4 for half a second would be 4
    // units, outside the tolerance around 2.5.
    for (int i = 0; i < 30; ++i) {
        Axis({0.4f, 0});
        Frames(1);
    }
    const engine::Vec3 walk = Where() - start - run;
    EXPECT_NEAR(walk.z, -5 * 0.5f, 0.5f);  // A light push walks at a quarter of the speed, to the camera's right.
}

TEST_F(PlayerTest, TheCrowdsFocusFollowsTheRobotAndGoesWithIt) {
    EnterCity({0, 3, 0});
    Seconds(1);
    auto* navigation = rt.FindService<engine::Navigation>();
    ASSERT_NE(navigation, nullptr);
    // Ten frames at 20 units a second are about 3.3 units, well past the 1 asked for below. One
    // frame is 0.33 units, so the limit of 0.5 lets the focus lag by a frame.
    for (int i = 0; i < 10; ++i) {
        Axis({0, 1});
        Frames(1);
    }
    ASSERT_TRUE(navigation->focus().has_value());
    const engine::Vec3 focus = *navigation->focus();
    EXPECT_LT(std::hypot(focus.x - Where().x, focus.z - Where().z), 0.5f) << "set each frame from the robot";
    EXPECT_GT(std::hypot(focus.x, focus.z), 1.0f) << "the robot has run off from where it started";
    playerMain->gameObject().SetActive(false);
    EXPECT_FALSE(navigation->focus().has_value()) << "no robot, every agent at full quality";
}

TEST_F(PlayerTest, TransformNeedsAFullGaugeAndACarFormAndKeepsTheCourse) {
    EnterCity();
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Frames(2);
    EXPECT_FALSE(playerMain->characterManager->isTransforming) << "an empty gauge does not transform";

    FillTransformGauge();
    // The push comes before the button and gives the robot a course to keep. At running speed the
    // twenty frames without a push would carry it about 6.7 units; more than 2 is asked for.
    Axis({0, 1});
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    EXPECT_FALSE(playerMain->canControlMovement);
    EXPECT_TRUE(playerMain->characterManager->isTransforming);
    const engine::Vec3 before = Where();
    for (int i = 0; i < 20; ++i) {
        Axis({0, 0});  // The thumb lets go: the robot keeps its course while transforming.
        Frames(1);
    }
    EXPECT_GT(Where().z - before.z, 2.0f);
    Seconds(1);
    ASSERT_EQ(Count(M::HACKNSLASH_PLAYER_TRANSFORM_FINISHED), 1);
    EXPECT_EQ(playerMain->vexorState, VexorState::VexorState_CAR);
    EXPECT_FLOAT_EQ(playerMain->movementController->movementSpeed, 40);
    EXPECT_TRUE(Model().FindChild("Car")->activeSelf());
    EXPECT_FALSE(Model().FindChild("Robot")->activeSelf());

    // In car form the attack is refused.
    Post(M::VB_INPUT_MNGR_BUTTON_01);
    EXPECT_TRUE(playerMain->canAttack);
    EXPECT_TRUE(playerMain->initialAttack);

    // Back to the robot, once the gauge is full again.
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Frames(2);
    EXPECT_FALSE(playerMain->characterManager->isTransforming);
    // The first transformation used up the charge, so the press above did nothing. The count of
    // finished transformations runs on from the first, hence 2 below.
    FillTransformGauge();
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Seconds(1.5);
    ASSERT_EQ(Count(M::HACKNSLASH_PLAYER_TRANSFORM_FINISHED), 2);
    EXPECT_EQ(playerMain->vexorState, VexorState::VexorState_ROBOT);
    EXPECT_FLOAT_EQ(playerMain->movementController->movementSpeed, 20);
    EXPECT_TRUE(Model().FindChild("Robot")->activeSelf());
}

TEST_F(PlayerTest, RobotsWithoutACarFormNeverTransform) {
    for (const char* cid : {"VXR_TEST_COMBINED", PlayerMainGameBehaviour::kRobotWithoutCar}) {
        SCOPED_TRACE(cid);
        if (!master->characterDatas.count(cid)) {
            AddCharacter(cid, "Unit", 1, 100, 10, 0);
            // This is kRobot's own template, which has a car model, so the refusal cannot come
            // from a missing one.
            master->loadedObjects[cid] = master->loadedObjects[kRobot];
        }
        master->selectedCID = cid;
        EnterCity();
        EXPECT_FALSE(playerMain->hasTransform);
        FillTransformGauge();
        Post(M::VB_INPUT_MNGR_BUTTON_02);
        Frames(2);
        EXPECT_FALSE(playerMain->characterManager->isTransforming);
        recorders.at(M::HACKNSLASH_PLAYER_READY)->posts.clear();
    }
}

TEST_F(PlayerTest, TheComboStepsUpWhileStandingAndTheClipResetsIt) {
    EnterCity();
    auto* animator = playerMain->charAnimator;
    ASSERT_NE(animator, nullptr);
    // The opening strike is not counted as a step: the next press gives step 1. After each
    // accepted press a frame passes before the following one.
    Post(M::VB_INPUT_MNGR_BUTTON_01);
    EXPECT_FALSE(playerMain->canAttack);
    EXPECT_FALSE(playerMain->canMove);
    EXPECT_FALSE(playerMain->initialAttack);
    Frames(1);
    EXPECT_TRUE(playerMain->canAttack);
    for (int expected = 1; expected <= 3; ++expected) {
        Post(M::VB_INPUT_MNGR_BUTTON_01);
        Frames(1);
        EXPECT_EQ(playerMain->characterAttackState, expected);
    }
    Post(M::VB_INPUT_MNGR_BUTTON_01);
    EXPECT_EQ(playerMain->characterAttackState, 3) << "three steps after the opening strike at most";
    EXPECT_EQ(animator->GetInteger("CharaAttackState"), 3);
    Seconds(3);  // The chained clips play out; the last one ends the combo.
    EXPECT_EQ(playerMain->characterAttackState, 0);
    EXPECT_TRUE(playerMain->canMove);
    EXPECT_TRUE(playerMain->initialAttack);
    EXPECT_EQ(animator->GetInteger("CharaAttackState"), 0);
}

TEST_F(PlayerTest, TransformingInTheMiddleOfAComboEndsItSoTheRobotCanMoveAgain) {
    EnterCity();
    Post(M::VB_INPUT_MNGR_BUTTON_01);
    Frames(1);
    Post(M::VB_INPUT_MNGR_BUTTON_01);
    Frames(1);
    ASSERT_FALSE(playerMain->canMove);
    // The combo has taken canMove away, and in the test above it comes back once the clips have
    // played out. Here the transformation comes first, so it has to end the combo or the robot
    // would stay rooted.
    FillTransformGauge();
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Seconds(1);
    ASSERT_EQ(playerMain->vexorState, VexorState::VexorState_CAR);
    FillTransformGauge();
    Post(M::VB_INPUT_MNGR_BUTTON_02);
    Seconds(1.5);
    ASSERT_EQ(playerMain->vexorState, VexorState::VexorState_ROBOT);
    EXPECT_EQ(playerMain->characterAttackState, 0);
    EXPECT_TRUE(playerMain->initialAttack);
    const engine::Vec3 before = Where();
    Axis({0, 1});
    Frames(1);
    // One running frame is 20 / 60 = 0.33 units; a walking one, 5 / 60 = 0.08, would not pass.
    EXPECT_GT(Where().z - before.z, 0.2f) << "the robot walks again";
}

TEST_F(PlayerTest, TheSpecialAttackNeedsItsGaugeAndMakesTheRobotImmune) {
    EnterCity();
    Post(M::VB_INPUT_MNGR_BUTTON_03);
    // canChargeSpecial also tells whether a special is running: it falls with an accepted press
    // and returns when the clip ends.
    EXPECT_TRUE(playerMain->canChargeSpecial) << "no special before its gauge is full";
    Post(M::UIBUTTON_CHARGE_FINISHED, DvPayload(std::int32_t{1}));
    Post(M::VB_INPUT_MNGR_BUTTON_03);
    EXPECT_FALSE(playerMain->canChargeSpecial);
    EXPECT_FALSE(playerMain->canSpecial);
    Hit(50);
    EXPECT_FLOAT_EQ(playerMain->currentHealth, playerMain->health) << "immune while the special runs";
    Seconds(2);  // The clip ends the special.
    EXPECT_TRUE(playerMain->canChargeSpecial);
    EXPECT_TRUE(playerMain->canMove);
    Hit(50);
    EXPECT_LT(playerMain->currentHealth, playerMain->health);
}

TEST_F(PlayerTest, BossBattleWarpsTheRobotAndReportsTheShareOfHealthLost) {
    EnterCity();
    auto building = std::make_shared<BuildingData>();
    building->playerStartPos = {10, 0.1f, -5};
    building->bossSpawnPos = {10, 0, 5};
    Post(M::HACKNSLASH_BATTLE_BOSS_START, DvPayload::Record(building));
    Frames(2);
    ASSERT_EQ(Count(M::HACKNSLASH_PLAYER_WARP), 1);
    EXPECT_NEAR(Where().x, 10, 0.01f);
    EXPECT_NEAR(Where().z, -5, 0.01f);
    EXPECT_NEAR(Model().transform().forward().z, 1, 0.01f) << "faces the boss";
    // Without defense the hit takes its full 100 of 400, so the report must read 0.25.
    playerMain->defense = 0;
    Hit(100);
    Post(M::HACKNSLASH_BATTLE_BOSS_DIE);
    ASSERT_EQ(Count(M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP), 1);
    EXPECT_FLOAT_EQ(Posts(M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP)[0].ValueOr(0.0f), 0.25f);
    FillTransformGauge();
    EXPECT_TRUE(playerMain->transformCharged) << "the gauge fills again after the boss";
}

}  // namespace
}  // namespace vexor::testing
