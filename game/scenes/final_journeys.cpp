#include "game/scenes/final_journeys.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera_rig.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/final/final_enemy.h"
#include "game/final/final_manager.h"
#include "game/final/final_player_movement.h"
#include "game/final/homing_missile.h"
#include "game/scenes/journey_runner.h"

namespace vexor {
namespace {

constexpr const char* kStick = "Canvas/Hud/Joystick";
constexpr const char* kMelee = "Canvas/Hud/Melee";
constexpr const char* kRanged = "Canvas/Hud/Ranged";
constexpr const char* kResult = "Canvas/ResultPanel/Panel/Result";
/// How often the bot looks at the fight and decides (seconds), and how long it may fight.
constexpr double kLook = 0.1;
constexpr double kMaxFight = 400;
/// The bot swings from this close to the boss's centre, and shoots from a ring just outside the shield's reach
/// (the boss grows its shield against a player within 44).
constexpr float kSwingReach = 9, kShootNear = 46, kShootFar = 54;
/// The pointer id the stick is held with (the buttons are pressed with pointer 0), and the one that taps the arena.
constexpr int kStickPointer = 1, kTapPointer = 2;
/// Against the three enemies: the bot swings at the selected one from this close (the swing's reach is 1 to 9 in
/// front of the robot), shoots at it from further than this while it comes, and counts the robot as facing it
/// within this cosine.
constexpr float kEnemySwingReach = 7, kEnemyShootFrom = 25, kFacing = 0.9f;

/// The thumb on the on-screen stick: held at an offset from its centre (in units of the stick's half size), or
/// released.
class Thumb {
public:
    Thumb(engine::Runtime& runtime) : runtime_(runtime) {}
    ~Thumb() { Release(); }
    void Hold(engine::Vec2 direction) {
        auto* events = runtime_.FindService<engine::EventSystem>();
        const auto* rect = engine::UIQuery::Find<engine::UIRect>(runtime_, kStick);
        if (!events || !rect) return;
        const engine::ScreenRect area = rect->Screen();
        const engine::Vec2 centre = area.min + area.size * 0.5f;
        const engine::Vec2 point{centre.x + direction.x * area.size.x * 0.5f,
                                 centre.y + direction.y * area.size.y * 0.5f};
        if (!held_) events->PointerDown(kStickPointer, centre);
        events->PointerMove(kStickPointer, point);
        held_ = true;
    }
    void Release() {
        if (!held_) return;
        if (auto* events = runtime_.FindService<engine::EventSystem>()) events->PointerUp(kStickPointer, {});
        held_ = false;
    }

private:
    engine::Runtime& runtime_;
    bool held_ = false;
};

/// Missiles hover at their launch points or fly: no time to stand still for a shot.
bool MissilesOut(const Final_Enemy& boss) {
    for (const HomingMissile* missile : boss.missiles)
        if (missile->endInit && missile->gameObject().activeInHierarchy()) return true;
    return false;
}

/// The boss duel: the note it leaves on the fight, or nothing when it could not fight.
std::string FightTheBoss(engine::Runtime& runtime, JourneyRunner& runner, FinalManager* manager,
                         Final_PlayerMovement* player) {
    Final_Enemy* boss = manager->boss ? manager->boss->GetComponent<Final_Enemy>() : nullptr;
    if (!runner.Expect(boss != nullptr, "the arena to hold the boss")) return {};
    runner.WaitUntil([&] { return !player->onIntro && boss->bossState != BossState::Intro; }, "the intro to end", 10);
    runner.Tell("fights the boss: shots at the shield from afar, a step aside from each volley, swings while the "
                "shield is down");

    Thumb thumb(runtime);
    int shots = 0, swings = 0, dodges = 0, breaks = 0;
    bool wasDown = false, dodging = false;
    float side = 1;
    for (double fought = 0; runner.ok() && !manager->GameEnd && fought < kMaxFight; fought += kLook) {
        engine::Vec3 toBoss = manager->boss->transform().position() - manager->player->transform().position();
        toBoss.y = 0;
        const float distance = toBoss.Length();
        const engine::Vec2 towards = distance > 0 ? engine::Vec2{toBoss.x / distance, toBoss.z / distance}
                                                  : engine::Vec2{0, 1};
        const bool down = boss->bossState == BossState::ShieldDestroy && manager->s_HealthPoint == 0;
        if (down && !wasDown) ++breaks;
        wasDown = down;
        if (down) {
            if (distance > kSwingReach) {
                thumb.Hold(towards);
            } else {
                thumb.Release();
                if (!player->blockAttackForDelay && engine::UIQuery::Press(runtime, kMelee)) ++swings;
            }
        } else if (distance < kShootNear) {
            thumb.Hold({-towards.x, -towards.y});  // back off from the shield
        } else if (MissilesOut(*boss)) {
            if (!dodging) {
                // Across the missiles' line, towards the middle of the arena.
                ++dodges;
                side = manager->player->transform().position().x > 0 ? -1.0f : 1.0f;
            }
            dodging = true;
            thumb.Hold({side * towards.y, -side * towards.x});
        } else if (distance > kShootFar) {
            dodging = false;
            thumb.Hold(towards);
        } else {
            dodging = false;
            thumb.Release();
            if (!player->blockMoving && engine::UIQuery::Press(runtime, kRanged)) ++shots;
        }
        runner.Advance(kLook);
    }
    return std::to_string(shots) + " shots, " + std::to_string(swings) + " swings, " + std::to_string(breaks) +
           " shield breaks, " + std::to_string(dodges) + " missile volleys dodged";
}

const EnemyMainGameBehaviour* Fighter(const engine::GameObject* enemy) {
    return enemy ? enemy->GetComponent<EnemyMainGameBehaviour>() : nullptr;
}

/// The nearest enemy still standing; none when all are down.
engine::GameObject* NearestStanding(const FinalManager& manager) {
    engine::GameObject* nearest = nullptr;
    float best = 0;
    for (engine::GameObject* enemy : manager.normalEnemies) {
        const EnemyMainGameBehaviour* fighter = Fighter(enemy);
        if (!fighter || !fighter->isAlive || !enemy->activeInHierarchy()) continue;
        const float distance = engine::Distance(enemy->transform().position(), manager.player->transform().position());
        if (!nearest || distance < best) nearest = enemy, best = distance;
    }
    return nearest;
}

/// Taps the enemy where the arena camera shows it; false when it is off the screen.
bool TapOn(engine::Runtime& runtime, const FinalManager& manager, const engine::GameObject& enemy) {
    auto* events = runtime.FindService<engine::EventSystem>();
    const auto* camera = manager.arenaCamera ? manager.arenaCamera->gameObject().GetComponent<engine::Camera>() : nullptr;
    if (!events || !camera) return false;
    const engine::Vec3 screen = camera->WorldToScreenPoint(enemy.transform().position() + engine::Vec3{0, 1, 0});
    if (screen.z <= 0) return false;
    events->Tap({screen.x, screen.y}, kTapPointer);
    return true;
}

/// The three city enemies: the bot taps the nearest one standing to select it, shoots at it while it comes, and
/// turns to it and swings once it is close; it taps the next when one falls.
std::string FightTheEnemies(engine::Runtime& runtime, JourneyRunner& runner, FinalManager* manager,
                            Final_PlayerMovement* player) {
    if (!runner.Expect(manager->normalEnemies.size() == 3, "the arena to hold three enemies")) return {};
    runner.WaitUntil([&] { return !player->onIntro; }, "the intro to end", 10);
    runner.Tell("fights the three enemies: taps the nearest to select it, shoots at it while it comes, swings at "
                "it once it is close");
    Thumb thumb(runtime);
    int taps = 0, selections = 0, shots = 0, swings = 0;
    engine::GameObject* selected = nullptr;
    for (double fought = 0; runner.ok() && !manager->GameEnd && fought < kMaxFight; fought += kLook) {
        engine::GameObject* target = NearestStanding(*manager);
        if (!target) break;
        if (manager->selectedEnemy != target) {
            thumb.Release();
            if (TapOn(runtime, *manager, *target)) ++taps;
        }
        if (manager->selectedEnemy != selected && manager->selectedEnemy) ++selections;
        selected = manager->selectedEnemy;
        engine::Vec3 to = target->transform().position() - manager->player->transform().position();
        to.y = 0;
        const float distance = to.Length();
        const engine::Vec2 towards = distance > 0 ? engine::Vec2{to.x / distance, to.z / distance} : engine::Vec2{0, 1};
        const engine::Vec3 facing = player->model ? player->model->transform().forward() : engine::Vec3{0, 0, 1};
        const bool faces = distance > 0 && (facing.x * towards.x + facing.z * towards.y) >= kFacing;
        if (distance > kEnemyShootFrom && selected == target) {
            thumb.Release();
            if (!player->blockMoving && engine::UIQuery::Press(runtime, kRanged)) ++shots;
        } else if (distance > kEnemySwingReach || !faces) {
            thumb.Hold(towards);
        } else {
            thumb.Release();
            if (!player->blockAttackForDelay && engine::UIQuery::Press(runtime, kMelee)) ++swings;
        }
        runner.Advance(kLook);
    }
    thumb.Release();
    // The last enemy's fall empties the bar over its last move.
    if (!manager->GameEnd) runner.WaitUntil([&] { return manager->GameEnd; }, "the enemies' bar to empty", 3);
    int down = 0;
    for (const engine::GameObject* enemy : manager->normalEnemies)
        if (const EnemyMainGameBehaviour* fighter = Fighter(enemy); fighter && !fighter->isAlive) ++down;
    return std::to_string(taps) + " taps, " + std::to_string(selections) + " selections, " + std::to_string(shots) +
           " shots, " + std::to_string(swings) + " swings, " + std::to_string(down) + " enemies down";
}

}  // namespace

void PlayFinalBattle(engine::Runtime& runtime, JourneyRunner& runner) {
    if (!runner.WaitForShown(kRanged, true, 30)) return;
    runner.WaitUntil([] { return FinalManager::instance && FinalManager::instance->player; },
                     "the arena to set up its fighters", 5);
    FinalManager* manager = FinalManager::instance;
    Final_PlayerMovement* player =
        manager && manager->player ? manager->player->GetComponent<Final_PlayerMovement>() : nullptr;
    if (!runner.Expect(player != nullptr, "the arena to hold the robot")) return;
    const bool enemies = manager->currentState == FinalBattleState::EnemyState;
    const std::string fight = enemies ? FightTheEnemies(runtime, runner, manager, player)
                                      : FightTheBoss(runtime, runner, manager, player);
    if (fight.empty()) return;
    if (!runner.Expect(manager->GameEnd, "a health bar to empty within the fight's time")) return;
    runner.WaitForShown(kResult, true, 5);
    const std::string result = engine::UIQuery::Text(runtime, kResult).value_or("");
    runner.Note(std::string("final battle") + (enemies ? " against the three enemies" : "") + ": " + result +
                " with " + std::to_string(manager->userStars) + " stars; " + fight);
    runner.PressWhenReady("Canvas/ResultPanel/Panel/Back");
}

}  // namespace vexor
