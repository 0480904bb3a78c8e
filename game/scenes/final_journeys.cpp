#include "game/scenes/final_journeys.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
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
/// The pointer id the stick is held with (the buttons are pressed with pointer 0).
constexpr int kStickPointer = 1;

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

}  // namespace

void PlayFinalBattle(engine::Runtime& runtime, JourneyRunner& runner) {
    if (!runner.WaitForShown(kRanged, true, 30)) return;
    runner.WaitUntil([] { return FinalManager::instance && FinalManager::instance->player; },
                     "the arena to set up its fighters", 5);
    FinalManager* manager = FinalManager::instance;
    Final_PlayerMovement* player =
        manager && manager->player ? manager->player->GetComponent<Final_PlayerMovement>() : nullptr;
    Final_Enemy* boss = manager && manager->boss ? manager->boss->GetComponent<Final_Enemy>() : nullptr;
    if (!runner.Expect(player && boss, "the arena to hold the robot and the boss")) return;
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
    thumb.Release();
    if (!runner.Expect(manager->GameEnd, "a health bar to empty within the fight's time")) return;
    runner.WaitForShown(kResult, true, 5);
    const std::string result = engine::UIQuery::Text(runtime, kResult).value_or("");
    runner.Note("final battle: " + result + " with " + std::to_string(manager->userStars) + " stars; " +
                std::to_string(shots) + " shots, " + std::to_string(swings) + " swings, " + std::to_string(breaks) +
                " shield breaks, " + std::to_string(dodges) + " missile volleys dodged");
    runner.PressWhenReady("Canvas/ResultPanel/Panel/Back");
}

}  // namespace vexor
