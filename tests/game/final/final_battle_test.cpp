#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/follow_camera_rig.h"
#include "final_fixture.h"
#include "game/final/additional_script_for_final.h"
#include "game/final/final_ui_manager.h"
#include "game/final/homing_missile.h"

namespace vexor::testing {
namespace {

using FinalBattleTest = FinalFixture;

TEST_F(FinalBattleTest, TheFightersStatsFollowTheLevelFormulaWithThePlayersMultiplier) {
    master->playerData->VexorSetLV(kRobot, 2);  // multiplier 1
    master->selectedCharImg = "FRAME_VXR_UNIT_A_0";
    EnterArena();
    EXPECT_FLOAT_EQ(manager->p_Damage, (35 * 0.25f + 1) * 1 + 35);
    EXPECT_FLOAT_EQ(manager->p_HealthPoint, (450 * 0.25f + 1) * 1 + 450);
    EXPECT_FLOAT_EQ(manager->p_DefendPoint, ((120 * 0.05f + 1) * 1 + 120) / 400 * 0.25f);
    EXPECT_FLOAT_EQ(manager->e_HealthPoint, (1800 * 0.25f + 1) * 1 + 1800);
    EXPECT_EQ(manager->s_HealthPoint, 700);
    // The bars filled to the fighters' health, the portraits came from the arena data.
    EXPECT_FLOAT_EQ(manager->uiManager->playerBar->value(), manager->p_HealthPoint);
    EXPECT_FLOAT_EQ(manager->uiManager->enemyBar->value(), manager->e_HealthPoint);
    // The data's frame is not among the loaded pictures (a robot with several): the selection's frame stands in.
    EXPECT_EQ(manager->p_ImageUi, "FRAME_VXR_UNIT_A_0");
    EXPECT_EQ(manager->e_ImageUi, "FRAME_BOS_APEX");
    EXPECT_FALSE(rt.log().Contains("content error")) << "looking for the frame is not an error";
}

TEST_F(FinalBattleTest, TheModelsLoseTheirCityBehaviourAndTheArenaPlacesThem) {
    EnterArena();
    const engine::Vec3 player = manager->player->transform().localPosition();
    EXPECT_NEAR(player.z, -30, 0.01);
    EXPECT_NEAR(manager->boss->transform().localPosition().z, 30, 0.01);
    EXPECT_NE(manager->player->GetComponent<engine::CharacterController>(), nullptr);
    EXPECT_NE(Player(), nullptr);
    EXPECT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->target, manager->player);
    EXPECT_EQ(Player()->EnemyTarget, manager->centerEnemy);
    EXPECT_EQ(Player()->speedMovement, 14);
    EXPECT_EQ(manager->arenaCamera->orbits[engine::FollowCameraRig::kMiddle].radius, 13.5f);
    EXPECT_FALSE(manager->arrowSelection->activeSelf());
    // The intro held both fighters, then let them go with the shield at its normal size.
    EXPECT_FALSE(Player()->onIntro);
    EXPECT_EQ(Boss()->bossState, BossState::Idle);
    Wait(1.2);  // the shield grows for 1.5 s from the intro's end
    EXPECT_NEAR(manager->boss->GetComponent<AdditionalScriptForFinal>()->size(), 42, 0.01);

    // A model that brings city components keeps only its bodies and sounds.
    struct CityBrain : engine::Component {};
    engine::GameObject* model = rt.CreateGameObject("Model");
    model->AddComponent<CityBrain>();
    model->AddComponent<engine::CharacterController>();
    rt.CreateGameObject("Child", model)->AddComponent<CityBrain>();
    StripCityBehaviour(*model);
    Frames(1);
    EXPECT_EQ(model->GetComponentInChildren<CityBrain>(), nullptr);
    EXPECT_NE(model->GetComponent<engine::CharacterController>(), nullptr);
}

TEST_F(FinalBattleTest, AShotOnTheShieldLowersOnlyTheShield) {
    EnterArena();
    const float bossHealth = manager->e_HealthPoint;
    Press("Canvas/Hud/Ranged");
    Wait(1.5);
    EXPECT_EQ(Player()->shotsFired, 1);
    const int damage = manager->settings.shotDamage;
    EXPECT_EQ(manager->s_HealthPoint, 700 - damage);
    EXPECT_EQ(manager->e_HealthPoint, bossHealth);
    // A shot while the ranged attack runs is refused: movement is blocked until the attack ends.
    Press("Canvas/Hud/Ranged");
    Frames(2);
    Press("Canvas/Hud/Ranged");
    Wait(1.5);
    EXPECT_EQ(Player()->shotsFired, 2);
    EXPECT_EQ(manager->s_HealthPoint, 700 - 2 * damage);
}

TEST_F(FinalBattleTest, ABrokenShieldLeavesTheBossDownForTenSecondsThenThreeToStandAndComesBackAt700) {
    EnterArena();
    auto* look = manager->boss->GetComponent<AdditionalScriptForFinal>();
    Post(DvMessageCenter::REDUCE_SHIELD_ENEMY, std::int32_t{650});
    EXPECT_EQ(manager->s_HealthPoint, 50);
    EXPECT_EQ(Boss()->bossState, BossState::Idle);
    Post(DvMessageCenter::REDUCE_SHIELD_ENEMY, std::int32_t{100});
    EXPECT_EQ(manager->s_HealthPoint, 0);
    EXPECT_EQ(Boss()->bossState, BossState::ShieldDestroy);
    Wait(0.6);
    EXPECT_EQ(look->size(), 0);
    // Further shots on a broken shield change nothing.
    Post(DvMessageCenter::REDUCE_SHIELD_ENEMY, std::int32_t{100});
    EXPECT_EQ(manager->s_HealthPoint, 0);
    Wait(9.2);
    EXPECT_EQ(Boss()->bossState, BossState::ShieldDestroy);
    EXPECT_EQ(manager->s_HealthPoint, 0);
    Wait(0.4);  // 10 s after the break
    EXPECT_EQ(manager->s_HealthPoint, 700);
    EXPECT_EQ(Boss()->bossState, BossState::ShieldDestroy) << "standing up takes 3 s";
    EXPECT_FLOAT_EQ(Boss()->delayForMissile, 2.5f);
    Wait(1.1);
    EXPECT_NEAR(look->size(), 42, 0.01);
    Wait(2);
    EXPECT_EQ(Boss()->bossState, BossState::Idle);
    EXPECT_EQ(posts, (std::vector<int>{650, 100, 0, 100, -1})) << "the posts: damage, damage, broken, reset";
}

TEST_F(FinalBattleTest, ThePlayersBarAtZeroEndsTheFightWithPlayerLose) {
    EnterArena();
    Post(DvMessageCenter::REDUCE_HEALTH_PLAYER, std::int32_t{100});
    const float expected = 450 - (100 - manager->p_DefendPoint * 100);
    EXPECT_FLOAT_EQ(manager->p_HealthPoint, expected);
    Wait(0.8);
    EXPECT_FLOAT_EQ(manager->uiManager->playerBar->value(), expected);
    EXPECT_FALSE(manager->GameEnd);
    Post(DvMessageCenter::REDUCE_HEALTH_PLAYER, std::int32_t{100000});
    EXPECT_EQ(manager->p_HealthPoint, 0);
    Wait(0.4);
    EXPECT_FALSE(manager->GameEnd) << "the bar takes 0.7 s to get there";
    Wait(0.4);
    EXPECT_TRUE(manager->GameEnd);
    EXPECT_TRUE(Logged("Player Lose"));
    EXPECT_TRUE(Player()->GameEnd);
    EXPECT_EQ(manager->userStars, 0);
    EXPECT_TRUE(Shown("Canvas/ResultPanel/Panel"));
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "KALAH");
    // Nothing hurts anyone after the end.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT);
    EXPECT_FLOAT_EQ(manager->e_HealthPoint, 1800);
    EXPECT_EQ(Saved().MapGetBossStar(3, 0), 0);
}

TEST_F(FinalBattleTest, TheBossBarAtZeroGivesTwoStarsCappedAtThreeKeptAsTheBestOfTheFinalMap) {
    EnterArena();
    manager->e_HealthPoint = manager->p_Damage;  // one more hit
    Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT);
    EXPECT_EQ(manager->e_HealthPoint, 0);
    Wait(0.8);
    ExpectWonWithTwoStars();
    Post(DvMessageCenter::HEALTHBAR_ZERO, std::int32_t{1});
    EXPECT_EQ(manager->userStars, 3);
    Post(DvMessageCenter::HEALTHBAR_ZERO, std::int32_t{1});
    EXPECT_EQ(manager->userStars, 3);
    EXPECT_EQ(Saved().MapGetBossStar(3, 0), 3);

    // The way back: curtain, then the loading scene towards the main menu.
    Press("Canvas/ResultPanel/Panel/Back");
    Wait(0.8);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(FinalBattleTest, AWeakerWinNeverLowersTheKeptStars) {
    master->playerData->MapSetBossStar(3, 0, 3);
    EnterArena();
    manager->e_HealthPoint = 1;
    Post(DvMessageCenter::REDUCE_HEALTH_ENEMY, std::int32_t{1});
    Wait(0.8);
    EXPECT_EQ(manager->userStars, 2);
    EXPECT_EQ(master->playerData->MapGetBossStar(3, 0), 3);
}

TEST_F(FinalBattleTest, TheBossFiresMissilesAtAFarPlayerAndReusesTheFirstTwoAfterFour) {
    EnterArena();
    // The player stands 60 away: beyond the shield's reach, so the missile countdown runs (5 s), the wind-up
    // spawns a pair, and 2 s later they launch.
    Wait(5.5);
    EXPECT_EQ(Boss()->bossState, BossState::Attack);
    ASSERT_EQ(Boss()->missiles.size(), 2u);
    HomingMissile* first = Boss()->missiles[0];
    EXPECT_TRUE(first->isLeft);
    EXPECT_FALSE(Boss()->missiles[1]->isLeft);
    Wait(2.5);
    EXPECT_TRUE(first->ableMove || !first->gameObject().activeSelf()) << "launched";
    // Three more pairs by posting the animation's spawn mark directly.
    Post(DvMessageCenter::START_ANIM_SPECIFIC, std::int32_t{3});
    ASSERT_EQ(Boss()->missiles.size(), 4u);
    Post(DvMessageCenter::START_ANIM_SPECIFIC, std::int32_t{3});
    ASSERT_EQ(Boss()->missiles.size(), 4u);
    EXPECT_EQ(Boss()->curMissile, 6);
    EXPECT_EQ(Boss()->missiles[0], first);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FALSE(first->ableMove) << "a reused missile starts over at its launch point";
    EXPECT_TRUE(first->isLeft);
}

TEST_F(FinalBattleTest, AMissileThatReachesThePlayerHurtsItOnceAndSwitchesOff) {
    EnterArena();
    const float health = manager->p_HealthPoint;
    Wait(10);  // one volley launched at the standing player (the first comes 5 s after the intro, 3 s to launch)
    EXPECT_LT(manager->p_HealthPoint, health);
    const float expected = health - 2 * (120 - manager->p_DefendPoint * 120);
    EXPECT_NEAR(manager->p_HealthPoint, expected, 0.01) << "both missiles hit once";
    for (HomingMissile* missile : Boss()->missiles)
        EXPECT_FALSE(missile->gameObject().activeSelf());
}

TEST_F(FinalBattleTest, TouchingTheShieldKnocksThePlayerBack) {
    EnterArena();
    Post(DvMessageCenter::VB_JOYSTICK_RAW, engine::Vec2{0, 2});  // forward at full speed (14 a second)
    // Within 44 of the boss the shield grows to 70 (a reach of 35): the player touches it and is thrown back.
    Wait(2);
    Post(DvMessageCenter::VB_JOYSTICK_RAW, engine::Vec2{0, 0});
    Wait(1);
    EXPECT_LT(manager->player->transform().position().z, -40);
    EXPECT_FALSE(Player()->blockMoving);
    EXPECT_EQ(manager->e_HealthPoint, 1800);
}

TEST_F(FinalBattleTest, MeleePressesRunAComboOfFourAndHitTheBossOnlyWhenTheVolumeReachesIt) {
    EnterArena();
    // Far from the boss: the swings hit nothing.
    for (int press = 0; press < 6; ++press) {
        manager->StartAttackPlayer();
        Wait(0.4);
    }
    EXPECT_EQ(manager->e_HealthPoint, 1800);
    Wait(1);
    EXPECT_EQ(Player()->currentState, 0) << "the combo ended";
    EXPECT_FALSE(Player()->blockMoving);

    // Shield down, the player walks up to the boss and swings.
    Post(DvMessageCenter::REDUCE_SHIELD_ENEMY, std::int32_t{700});
    Post(DvMessageCenter::VB_JOYSTICK_RAW, engine::Vec2{0, 2});
    while (manager->player->transform().position().z < 20 && rt.time().time < 60)
        Frames(1);
    Post(DvMessageCenter::VB_JOYSTICK_RAW, engine::Vec2{0, 0});
    std::vector<int> steps;
    for (int press = 0; press < 5; ++press) {
        manager->StartAttackPlayer();
        steps.push_back(Player()->currentState);
        Wait(0.4);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 4})) << "four swings, the fifth press refused";
    EXPECT_FLOAT_EQ(manager->e_HealthPoint, 1800 - 4 * manager->p_Damage);
}

TEST_F(FinalBattleTest, EnemyModeSetsThreeEnemiesInARowAndATapSelectsOne) {
    SetBattleData(R"({"playersData": [{"ObjectName": "VXR_UNIT_A", "controller": "FinalPlayerAnimator",
                      "picImage": "FRAME_VXR_UNIT_A"}],
                      "settings": {"mode": "EnemyState", "enemyModeRobot": "VXR_UNIT_A",
                                   "normalEnemies": ["ENY_SCRAPPER", "ENY_HUSK", "ENY_CRAWLER"]}})");
    rt.LoadScene("VexorCoreGame_FinalBattle");
    Frames(1);
    ASSERT_EQ(manager->normalEnemies.size(), 3u);
    const float xs[] = {-43, 0, 43};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(manager->normalEnemies[k]->transform().localPosition().x, xs[k], 0.01);
        EXPECT_NEAR(manager->normalEnemies[k]->transform().localPosition().z, 60, 0.01);
        EXPECT_EQ(manager->normalEnemies[k]->tag(), "Minibos_Final");
    }
    EXPECT_EQ(manager->boss, nullptr);
    Wait(3.5);
    const auto* camera = manager->arenaCamera->gameObject().GetComponent<engine::Camera>();
    engine::GameObject* middle = manager->normalEnemies[1];
    const engine::Vec3 screen = camera->WorldToScreenPoint(middle->transform().position() + engine::Vec3{0, 1, 0});
    manager->TapAt({screen.x, screen.y});
    EXPECT_EQ(manager->selectedEnemy, middle);
    EXPECT_TRUE(manager->arrowSelection->activeSelf());
    EXPECT_EQ(manager->arenaCamera->lookAt.lock().get(), middle);
    // A tap on the empty sky selects nothing new.
    manager->TapAt({640, 715});
    EXPECT_EQ(manager->selectedEnemy, middle);
}

TEST_F(FinalBattleTest, MissingArenaDataIsLoggedAndTheArenaRunsOnItsBuiltInNumbers) {
    SetBattleData("{not json");
    EnterArena();
    EXPECT_TRUE(rt.log().Contains("\"FinalBattleData\" not a JSON object"));
    EXPECT_EQ(manager->s_HealthPoint, 700);
    EXPECT_NE(Boss(), nullptr);
}

}  // namespace
}  // namespace vexor::testing
