/*
 * Drives the enemies by posting the game's messages and reads the outcome from recorded replies
 * and from the fields of the manager, the hotspots and the fighters. Hits and sightings address an
 * enemy by its object's name, which ends in its id, so the tests depend on the order in which
 * enemies are spawned. Those that fight enter the city first, then set the enemy statistics and
 * add a hotspot or a boss; hotspots also need the intro to be over. The crowd slots and the pool
 * of used bodies are state the enemies share.
 */
#include "city_fixture.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/city/dravimoor_rvo_movement.h"
#include "game/city/enemy_hotspot_behaviour.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/guide_arrow_behaviour.h"

namespace vexor::testing {
namespace {

using M = DvMessageCenter;

class EnemiesTest : public CityFixture {
protected:
    /// The level's enemy statistics at level 1 (health 60, attack 10, defence 0.25; the player deals 30).
    void SetupEnemies() { manager->SetupEnemyData({}, master->characterDatas.at(kEnemy), 1, 30, 0); }
    // Inactive objects are included, so bodies waiting in the pool are listed too.
    std::vector<EnemyMainGameBehaviour*> Enemies() {
        std::vector<EnemyMainGameBehaviour*> out;
        for (auto* e : rt.FindObjectsOfType<EnemyMainGameBehaviour>(true))
            out.push_back(e);
        return out;
    }
    // A pooled body can still be found under its last name; once reused it answers only to the new
    // one. Null when no enemy has the name.
    EnemyMainGameBehaviour* Enemy(const std::string& name) {
        for (auto* e : Enemies())
            if (e->gameObject().name() == name) return e;
        return nullptr;
    }
    // Reports that the named enemy has found the player and returns the newest crowd answer. No
    // frame runs in between, so the answer has to be posted while the report is being delivered.
    CrowdControlData Found(const std::string& name) {
        Post(M::HACKNSLASH_AISTATE_PLAYER_FOUND, DvPayload(name));
        const auto* data = Posts(M::HACKNSLASH_AISTATE_CROWD_POS).back().GetRecord<CrowdControlData>();
        EXPECT_NE(data, nullptr);
        return data ? *data : CrowdControlData{};
    }
    // The fallback of -1 cannot be mistaken for a real count when the payload holds no integer.
    int NearCount() { return Posts(M::HACKNSLASH_BROADCAST_NEARENEMY_COUNT).back().ValueOr(std::int32_t{-1}); }
};

TEST_F(EnemiesTest, WithOneCrowdSlotTheSecondChaserWaitsFurtherOutUntilTheSlotIsFree) {
    EnterCity();
    const CrowdControlData first = Found("Enemy_1");
    EXPECT_EQ(first.crowdID, 0);
    EXPECT_EQ(first.crowdPosOffset, manager->offsetPos[0]);
    for (const char* name : {"Enemy_2", "Enemy_3"}) {
        const CrowdControlData other = Found(name);
        EXPECT_EQ(other.crowdID, -1);
        // Both axes are 5 or 6 units out, so a waiting place lies between about 7.1 and 8.5 units
        // from the centre, whichever values are picked.
        for (float axis : {other.crowdPosOffset.x, other.crowdPosOffset.z})
            EXPECT_TRUE(axis == 5 || axis == 6) << axis;
        EXPECT_EQ(other.crowdPosOffset.y, 0);
    }
    EXPECT_EQ(NearCount(), 3);
    Found("Enemy_2");
    EXPECT_EQ(NearCount(), 3) << "a name is counted once";

    // The first one dies: its slot is free for the next enemy that finds the player.
    Post(M::HACKNSLASH_AISTATE_PLAYER_LOST, DvPayload(std::string("Enemy_1")));
    // The loss message carries the name and this one the slot number. After both, the three
    // counted names are down to two and slot 0 can go to Enemy_4.
    Post(M::HACKNSLASH_BATTLE_ENEMY_RELEASECC, DvPayload(std::int32_t{0}));
    EXPECT_EQ(NearCount(), 2);
    EXPECT_EQ(Found("Enemy_4").crowdID, 0);
    // A waiting chaser's id is -1. Enemy_4 still holds the only slot, so Enemy_5 has to wait.
    Post(M::HACKNSLASH_BATTLE_ENEMY_RELEASECC, DvPayload(std::int32_t{-1}));
    EXPECT_EQ(Found("Enemy_5").crowdID, -1) << "releasing no slot frees none";
}

TEST_F(EnemiesTest, HitsDamageByDefenceSpecialsHalveAndPushBackAndTheDeadGoBackToThePool) {
    EnterCity();
    SetupEnemies();
    EnemyHotspotBehaviour* hotspot = manager->AddEnemyHotSpot({20, 0, 20});
    ASSERT_EQ(hotspot->gameObject().name(), "SPAWN_1");
    Post(M::HACKNSLASH_BROADCAST_INTRO_FINISHED);
    // The payload is the number in the hotspot's name, SPAWN_1, and comes back as the enemy's
    // spawnID.
    Post(M::HACKNSLASH_ENEMY_OBJ_REQUEST, DvPayload(std::int32_t{1}));
    Frames(2);
    EnemyMainGameBehaviour* enemy = Enemy("Enemy_1");
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->gameObject().activeInHierarchy());
    EXPECT_EQ(enemy->thisEnemyID, 1);
    EXPECT_EQ(enemy->spawnID, 1);
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60);
    EXPECT_FLOAT_EQ(enemy->defense, 0.25f);
    EXPECT_EQ(hotspot->enemySpawned.size(), 1u);
    EXPECT_EQ(playerMain->player->FindChild("GuideArrows")->childCount(), 1u);

    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("Enemy_9")));
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60) << "hits for other names are ignored";
    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("Enemy_1")));
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60 - 22.5f);
    const engine::Vec3 before = enemy->transform().position();
    // Position and facing are taken before the special hit, so the push is measured against the
    // way the enemy faced when it was struck.
    const engine::Vec3 facing = enemy->transform().forward();
    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC, DvPayload(std::string("Enemy_1")));
    // A plain hit takes 30 x 0.75 = 22.5 and a special half of that, 11.25, which leaves 26.25.
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60 - 22.5f - 11.25f);
    const engine::Vec3 pushed = enemy->transform().position() - before;
    // The dot product is the part of the move along the old facing: -5 is five units backwards. A
    // sideways shift would not show here.
    EXPECT_NEAR(engine::Dot(pushed, facing), -5, 0.01f);

    // From 26.25 this hit leaves 3.75, and the next one brings the health below zero.
    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("Enemy_1")));
    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("Enemy_1")));
    EXPECT_FALSE(enemy->isAlive);
    ASSERT_EQ(Count(M::HACKNSLASH_BATTLE_ENEMY_DIED), 1) << "a hit on the dead is ignored";
    EXPECT_EQ(Posts(M::HACKNSLASH_BATTLE_ENEMY_DIED)[0].ValueOr(std::int32_t{0}), 1);
    Frames(2);
    EXPECT_EQ(playerMain->player->FindChild("GuideArrows")->childCount(), 0u) << "its arrow goes with it";
    // The body stays for a while after death, so the pool is checked only after this wait.
    Seconds(2.2);
    EXPECT_FALSE(enemy->gameObject().activeSelf());
    EXPECT_EQ(manager->enemyPool.size(), 1u);
    EXPECT_TRUE(hotspot->enemySpawned.empty());

    // The pooled body is reused, renamed and whole again.
    Post(M::HACKNSLASH_ENEMY_OBJ_REQUEST, DvPayload(std::int32_t{1}));
    // The same pointer under a new name shows that no second body was built, while the numbering
    // goes on to 2.
    EXPECT_EQ(Enemy("Enemy_2"), enemy);
    EXPECT_TRUE(enemy->isAlive);
    EXPECT_FLOAT_EQ(enemy->currentHealth, 60);
    EXPECT_EQ(enemy->thisEnemyID, 2);
    EXPECT_TRUE(manager->enemyPool.empty());
}

TEST_F(EnemiesTest, AHotspotWakesForThePlayerAndItsEnemiesChaseAndReachItWithoutOverlapping) {
    // Set before the city is entered. Four slots for four enemies let each of them get a crowdID
    // of 0 or more, so none is left waiting further out.
    crowdSlots = 4;
    EnterCity();
    SetupEnemies();
    manager->enemyMaxPerSpawn = 4;
    manager->AddEnemyHotSpot({0, 0, 5});
    Seconds(1);
    EXPECT_TRUE(Enemies().empty()) << "hotspots sleep through the intro";
    Post(M::HACKNSLASH_BROADCAST_INTRO_FINISHED);
    Seconds(8);
    const auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 4u);
    const engine::Vec3 player = playerMain->player->transform().position();
    for (auto* e : enemies) {
        SCOPED_TRACE(e->gameObject().name());
        EXPECT_TRUE(e->playerIsFound);
        EXPECT_GE(e->crowdID, 0);
        EXPECT_LT(engine::Distance(e->transform().position(), player), 3.2f);
    }
    // Starting j after i compares each pair once, six pairs for four enemies.
    for (std::size_t i = 0; i < enemies.size(); ++i)
        for (std::size_t j = i + 1; j < enemies.size(); ++j)
            EXPECT_GT(engine::Distance(enemies[i]->transform().position(), enemies[j]->transform().position()), 0.8f)
                << enemies[i]->gameObject().name() << " and " << enemies[j]->gameObject().name();
    EXPECT_GT(Count(M::HACKNSLASH_BATTLE_PLAYER_GOT_HIT), 0) << "they attack once they are close";
    EXPECT_LT(playerMain->currentHealth, playerMain->health);
    EXPECT_EQ(NearCount(), 4);
}

TEST_F(EnemiesTest, LeavingAHotspotSendsItsIdleEnemiesAwayAndForgetsTheChasers) {
    EnterCity();
    SetupEnemies();
    manager->enemyMaxPerSpawn = 2;
    EnemyHotspotBehaviour* hotspot = manager->AddEnemyHotSpot({0, 0, 15});
    Post(M::HACKNSLASH_BROADCAST_INTRO_FINISHED);
    Seconds(1.5);
    ASSERT_EQ(hotspot->enemySpawned.size(), 2u);
    EnemyMainGameBehaviour* chaser = Enemy("Enemy_1");
    ASSERT_NE(chaser, nullptr);
    // Called directly so that only Enemy_1 is chasing. It must come before the exit, which treats
    // chasing and idle enemies differently: both leave the hotspot's list, but only the idle one
    // goes to the pool.
    chaser->OnPlayerDetected(*playerMain->player);
    hotspot->OnPlayerExit();
    Frames(2);
    EXPECT_TRUE(hotspot->enemySpawned.empty());
    Seconds(2.5);
    EXPECT_TRUE(chaser->gameObject().activeSelf()) << "a chasing enemy stays and keeps fighting";
    EXPECT_FALSE(Enemy("Enemy_2")->gameObject().activeSelf());
    EXPECT_EQ(manager->enemyPool.size(), 1u);
}

TEST_F(EnemiesTest, BossesScaleToTheLevelFightFromTheStartAndTheirDeathEndsTheBattle) {
    EnterCity();
    SetupEnemies();
    // Recording has to start before the boss is hit, or the counts below would miss its messages.
    Record(M::HACKNSLASH_BATTLE_BOSS_DIE);
    Record(M::HACKNSLASH_BATTLE_BOSS_HP_UPDATE);
    engine::GameObject* boss = manager->BossSpawn({}, {6, 0, 0}, master->characterDatas.at(kEnemy));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->name(), "BOSS_-1");
    // A weak reference lets the test see the boss destroyed without keeping it alive. The raw
    // pointers boss and fighter must not be used after that.
    const std::weak_ptr<engine::GameObject> bossRef = boss->Ref();
    auto* fighter = boss->GetComponent<EnemyMainGameBehaviour>();
    EXPECT_TRUE(fighter->isBoss);
    EXPECT_EQ(fighter->thisEnemyID, -1);
    EXPECT_FLOAT_EQ(fighter->moveSpeed, 30);
    Seconds(1);
    EXPECT_FALSE(fighter->playerIsFound) << "a boss ignores its detection volume";
    Post(M::HACKNSLASH_REQUEST_PLAYERTRANS);
    EXPECT_TRUE(fighter->playerIsFound);
    Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("BOSS_-1")));
    ASSERT_EQ(Count(M::HACKNSLASH_BATTLE_BOSS_HP_UPDATE), 1);
    // Boss health is sent as a percentage: 37.5 of 60 is 62.5.
    EXPECT_FLOAT_EQ(Posts(M::HACKNSLASH_BATTLE_BOSS_HP_UPDATE)[0].ValueOr(0.0f), (60 - 22.5f) / 60 * 100);
    // From 37.5 the hits lead to 15 and then below zero. The third strikes a dead boss and must
    // not announce a second death.
    for (int i = 0; i < 3; ++i)
        Post(M::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(std::string("BOSS_-1")));
    EXPECT_EQ(Count(M::HACKNSLASH_BATTLE_BOSS_DIE), 1);
    Seconds(2.2);
    EXPECT_TRUE(bossRef.expired()) << "a boss is destroyed, not pooled";
}

}  // namespace
}  // namespace vexor::testing
