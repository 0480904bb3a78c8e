/*
 * Plays the arena with three city enemies in place of the boss, from loading to a win or a loss.
 * On entry each enemy asks for a crowd slot by a post carrying its name; the slot decides where
 * round the robot it stands, and it is freed by death, by a release post or by a loss. Damage also
 * travels as posts, and the manager gathers the enemies' health into one bar, a frame behind the
 * hits. Battle data and the slot observer have to be in place before EnterArena, and the waits
 * leave time for walking, animations and sliding bars.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera_rig.h"
#include "final_fixture.h"
#include "game/city/dravimoor_rvo_movement.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/final/final_enemy_manager.h"
#include "game/final/final_ui_manager.h"

namespace vexor::testing {
namespace {

/// The arena in its three-enemy mode, from the content's own arena data with only the mode changed.
class FinalEnemyModeTest : public FinalFixture {
protected:
    void SetUp() override {
        FinalFixture::SetUp();
        auto data = nlohmann::json::parse(ReadContent("data/final_battle_data.json"));
        data["settings"]["mode"] = "EnemyState";
        // The mode is set before any test loads the arena, which reads this data on entry.
        SetBattleData(data.dump());
        // Registered before the arena is entered, because the enemies send their requests during
        // entry.
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&FinalEnemyModeTest::OnFound>(this),
                                                     DvMessageCenter::HACKNSLASH_AISTATE_PLAYER_FOUND);
    }
public:
    void OnCrowd(DvSender, const DvPayload& e) {
        if (const auto* data = e.GetRecord<CrowdControlData>()) crowd = *data;
    }
    // Notes how far the named enemy is from the robot at the moment it asks. A name that belongs
    // to no enemy, such as Enemy_4, adds nothing.
    void OnFound(DvSender, const DvPayload& e) {
        const std::string name = e.ValueOr<std::string>("");
        for (engine::GameObject* enemy : manager->normalEnemies)
            if (enemy->name() == name)
                foundAt.push_back(engine::Distance(enemy->transform().position(),
                                                   manager->player->transform().position()));
    }

protected:
    EnemyMainGameBehaviour* Fighter(int k) const {
        return manager->normalEnemies[static_cast<std::size_t>(k)]->GetComponent<EnemyMainGameBehaviour>();
    }
    float DistanceToPlayer(int k) const {
        return engine::Distance(manager->normalEnemies[static_cast<std::size_t>(k)]->transform().position(),
                                manager->player->transform().position());
    }
    /// Steps until every enemy stands by the robot (or the time is up).
    void WaitForTheCrowd(double limit) {
        // Checks every 0.1 s and returns as soon as all three are near. Running out of time is
        // silent, so the tests have to check the outcome themselves.
        for (double t = 0; t < limit; t += 0.1) {
            bool near = true;
            for (int k = 0; k < 3; ++k)
                near = near && DistanceToPlayer(k) < manager->settings.enemyAttackDistance;
            if (near) return;
            Wait(0.1);
        }
    }
    // The name in the payload directs the hit at one enemy and leaves the others' health alone.
    void Hit(int k) {
        Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT,
             DvPayload(manager->normalEnemies[static_cast<std::size_t>(k)]->name()));
    }
    std::vector<float> foundAt;
    std::optional<CrowdControlData> crowd;
};

TEST_F(FinalEnemyModeTest, TheCityEnemiesStartTheirChaseOnThePlayersPositionWithACrowdSlotEach) {
    EnterArena();
    ASSERT_EQ(manager->normalEnemies.size(), 3u);
    std::set<int> slots;
    for (int k = 0; k < 3; ++k) {
        const EnemyMainGameBehaviour* fighter = Fighter(k);
        ASSERT_NE(fighter, nullptr);
        EXPECT_TRUE(fighter->isFinalBattle);
        EXPECT_EQ(fighter->thisEnemyID, k + 1);
        EXPECT_EQ(fighter->AI_State, AIState::ATTACKING_PLAYER);
        EXPECT_TRUE(fighter->playerIsFound);
        EXPECT_EQ(fighter->playerTranform.lock().get(), manager->player);
        EXPECT_TRUE(fighter->movementRVO->agent->isOnNavMesh()) << "the arena's navmesh holds the crowd agents";
        slots.insert(fighter->crowdID);
        EXPECT_EQ(manager->normalEnemies[k]->tag(), "Minibos_Final");
    }
    // A set drops duplicates, so two enemies sharing a slot would leave fewer than three values
    // here.
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2})) << "each enemy holds its own crowd slot";
    EXPECT_EQ(manager->enemyManager->crowdControl[Fighter(1)->crowdID], manager->normalEnemies[1]->name());
    // All three asked for their slot at once, from across the arena: the message started the chase, not the
    // enemies' detection volumes.
    ASSERT_EQ(foundAt.size(), 3u);
    for (float distance : foundAt)
        EXPECT_GT(distance, Fighter(0)->detectionRadius * 3);
    // Health comes from each enemy's character data at the robot's level; the bar holds them together.
    EXPECT_FLOAT_EQ(Fighter(0)->health, 120);
    EXPECT_FLOAT_EQ(Fighter(2)->health, 200);
    EXPECT_FLOAT_EQ(manager->e_HealthPoint, 120 + 160 + 200);
    EXPECT_FLOAT_EQ(manager->uiManager->enemyBar->value(), 480);
    EXPECT_EQ(Text("Canvas/Hud/BossBar/Name"), "MUSUH");

    // They walk up to the robot, where they stand off by their slot's offset.
    WaitForTheCrowd(15);
    EXPECT_LT(DistanceToPlayer(1), foundAt[1] - 60);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(DistanceToPlayer(k), manager->settings.enemyAttackDistance) << k;
}

TEST_F(FinalEnemyModeTest, TheEnemiesStrikesReachThePlayersBarThroughItsDefence) {
    EnterArena();
    const float full = manager->p_HealthPoint;
    // Cleared right after the full health is read, so that the strikes summed below are exactly
    // those taken off it.
    posts.clear();
    WaitForTheCrowd(15);
    Wait(3);
    ASSERT_FALSE(posts.empty()) << "the enemies struck";
    float expected = full;
    for (int damage : posts) {
        EXPECT_TRUE(damage == Fighter(0)->attackPower || damage == Fighter(1)->attackPower ||
                    damage == Fighter(2)->attackPower)
            << damage;
        // The defence is the fraction of each strike that is not felt: at 0.08, a strike of 50
        // costs 50 - 4 = 46.
        expected -= damage - manager->p_DefendPoint * damage;
    }
    EXPECT_NEAR(manager->p_HealthPoint, expected, 0.01);
    Wait(0.8);
    // The bar slides to its value and further strikes may land meanwhile, so it is only required
    // to be below full.
    EXPECT_LT(manager->uiManager->playerBar->value(), full);
}

TEST_F(FinalEnemyModeTest, SwingsAndShotsHurtTheEnemiesTheyReach) {
    EnterArena();
    WaitForTheCrowd(15);
    // A melee press: the swing's volume opens by its animation and hurts every enemy it reaches, once.
    std::vector<float> before;
    for (int k = 0; k < 3; ++k) before.push_back(Fighter(k)->currentHealth);
    Press("Canvas/Hud/Melee");
    Wait(0.7);
    int hurt = 0;
    for (int k = 0; k < 3; ++k) {
        const float lost = before[k] - Fighter(k)->currentHealth;
        // An enemy may be out of reach, but one that is hit loses p_Damage exactly once; a swing
        // counted twice would fail here.
        EXPECT_TRUE(lost == 0 || std::abs(lost - manager->p_Damage) < 0.01f) << k << " lost " << lost;
        hurt += lost > 0;
    }
    EXPECT_GE(hurt, 1) << "the swing reached the enemies standing round the robot";
    Wait(0.2);
    EXPECT_FLOAT_EQ(manager->e_HealthPoint, manager->NormalEnemiesHealth()) << "the bar follows the enemies";

    // A tap selects an enemy; the ranged attack then flies at it.
    const auto* camera = manager->arenaCamera->gameObject().GetComponent<engine::Camera>();
    engine::GameObject* target = manager->normalEnemies[2];
    // The tap point is taken 1 above the enemy's origin and projected to the screen, since TapAt
    // works from screen coordinates.
    const engine::Vec3 screen = camera->WorldToScreenPoint(target->transform().position() + engine::Vec3{0, 1, 0});
    manager->TapAt({screen.x, screen.y});
    ASSERT_EQ(manager->selectedEnemy, target);
    EXPECT_EQ(Player()->EnemyTarget->parent(), target);
    const float health = Fighter(2)->currentHealth;
    Press("Canvas/Hud/Ranged");
    Wait(1.5);
    EXPECT_EQ(Player()->shotsFired, 1);
    // An enemy loses p_Damage to a shot, unlike the boss's shield, which loses
    // settings.shotDamage.
    EXPECT_FLOAT_EQ(Fighter(2)->currentHealth, health - manager->p_Damage);
}

TEST_F(FinalEnemyModeTest, TheLastEnemyDownWinsTwoStarsAndEachFallenEnemyLeavesTheArena) {
    EnterArena();
    const auto* camera = manager->arenaCamera->gameObject().GetComponent<engine::Camera>();
    const engine::Vec3 screen =
        camera->WorldToScreenPoint(manager->normalEnemies[0]->transform().position() + engine::Vec3{0, 1, 0});
    // Selected first, so that its death has a selection and an arrow to clear.
    manager->TapAt({screen.x, screen.y});
    ASSERT_EQ(manager->selectedEnemy, manager->normalEnemies[0]);
    const int slot = Fighter(0)->crowdID;
    while (Fighter(0)->isAlive) Hit(0);
    Frames(1);
    EXPECT_EQ(manager->selectedEnemy, nullptr) << "a fallen enemy is no longer selected";
    EXPECT_FALSE(manager->arrowSelection->activeSelf());
    EXPECT_EQ(manager->enemyManager->crowdControl[slot], "") << "its crowd slot is free again";
    Wait(0.8);
    EXPECT_FALSE(manager->GameEnd) << "two enemies still stand";
    EXPECT_FLOAT_EQ(manager->uiManager->enemyBar->value(), 160 + 200);
    // With the 0.8 s above this makes 2.2 s since the death, just past the 2 s after which the
    // enemy is switched off.
    Wait(1.4);
    EXPECT_FALSE(manager->normalEnemies[0]->activeSelf()) << "2 s after its death it is gone";
    // Hits on a fallen enemy change nothing.
    Hit(0);
    EXPECT_FLOAT_EQ(manager->NormalEnemiesHealth(), 160 + 200);

    for (int k = 1; k < 3; ++k)
        while (Fighter(k)->isAlive) Hit(k);
    // Both enemies are dead already, yet the total still shows 160 + 200 until a frame has run.
    EXPECT_EQ(manager->e_HealthPoint, 360) << "the bar moves on the next frame";
    Frames(1);
    EXPECT_EQ(manager->e_HealthPoint, 0);
    Wait(0.8);
    ExpectWonWithTwoStars();
}

TEST_F(FinalEnemyModeTest, ThePlayersBarAtZeroLosesAndTheEnemiesStopTheChase) {
    EnterArena();
    // Far more than the robot's health; the result stops at 0 and does not go negative.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_GOT_HIT, std::int32_t{100000});
    EXPECT_EQ(manager->p_HealthPoint, 0);
    Wait(0.8);
    EXPECT_TRUE(manager->GameEnd);
    EXPECT_TRUE(Logged("Player Lose"));
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "KALAH");
    EXPECT_EQ(manager->userStars, 0);
    // A lost fight ends the chase: each enemy forgets the robot, wanders, and holds -1 in place of
    // a slot.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(Fighter(k)->playerIsFound) << k;
        EXPECT_EQ(Fighter(k)->AI_State, AIState::RANDOM_WALK) << k;
        EXPECT_EQ(Fighter(k)->crowdID, -1) << k;
    }
    EXPECT_EQ(manager->enemyManager->crowdControl, (std::vector<std::string>(3)));
    // After the end the melee button swings at nothing.
    const float health = manager->NormalEnemiesHealth();
    Press("Canvas/Hud/Melee");
    Wait(0.7);
    EXPECT_FLOAT_EQ(manager->NormalEnemiesHealth(), health);
}

TEST_F(FinalEnemyModeTest, AFourthEnemyWithoutASlotWaitsFurtherOut) {
    EnterArena();
    // Every slot is held: a newcomer gets no slot and a random offset of 5 or 6 on both axes.
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&FinalEnemyModeTest::OnCrowd>(this),
                                                 DvMessageCenter::HACKNSLASH_AISTATE_CROWD_POS);
    // The answer has to come within this post, because crowd is read right after it without
    // stepping a frame.
    Post(DvMessageCenter::HACKNSLASH_AISTATE_PLAYER_FOUND, DvPayload(std::string("Enemy_4")));
    ASSERT_TRUE(crowd);
    EXPECT_EQ(crowd->name, "Enemy_4");
    EXPECT_EQ(crowd->crowdID, -1);
    EXPECT_TRUE(crowd->crowdPosOffset.x == 5 || crowd->crowdPosOffset.x == 6);
    EXPECT_TRUE(crowd->crowdPosOffset.z == 5 || crowd->crowdPosOffset.z == 6);
    // A held slot freed goes to the next one that asks.
    const int slot = Fighter(1)->crowdID;
    // A release names the slot by number, whereas a request names the enemy.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_RELEASECC, static_cast<std::int32_t>(slot));
    Post(DvMessageCenter::HACKNSLASH_AISTATE_PLAYER_FOUND, DvPayload(std::string("Enemy_4")));
    EXPECT_EQ(crowd->crowdID, slot);
    // With a slot the offset comes from the manager's table, no longer from the random pair.
    EXPECT_EQ(crowd->crowdPosOffset, manager->enemyManager->offsetPos[static_cast<std::size_t>(slot)]);
}

}  // namespace
}  // namespace vexor::testing
