/*
 * Runs the boss as a small state machine. Update turns it to the target and, while Idle, chooses
 * by distance between growing the shield and counting down to a missile attack. Routines carry the
 * timed parts, and numbered notifications drive the rest: 3 spawns a missile pair and thereby
 * releases the waiting MissileAttack, 4 marks the pair as gone. A broken shield stops all running
 * routines and starts ShieldDown, which brings the boss back to Idle.
 */
#include "game/final/final_enemy.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/final/homing_missile.h"

namespace vexor {
namespace {
/// Missiles appear this far above the boss's origin.
constexpr float kMissileHeight = 10;
/// The first missiles are made new; later ones reuse the first two.
constexpr std::size_t kMissilesMade = 4;
}  // namespace

engine::Animator* Final_Enemy::animator() const { return gameObject().GetComponentInChildren<engine::Animator>(); }

void Final_Enemy::OnEnable() {
    AddObserver(this, DvHandler::Of<&Final_Enemy::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    AddObserver(this, DvHandler::Of<&Final_Enemy::OnAnimSpecific>(this), DvMessageCenter::START_ANIM_SPECIFIC);
    AddObserver(this, DvHandler::Of<&Final_Enemy::OnReduceShield>(this), DvMessageCenter::REDUCE_SHIELD_ENEMY);
}

void Final_Enemy::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&Final_Enemy::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    RemoveObserver(this, DvHandler::Of<&Final_Enemy::OnAnimSpecific>(this), DvMessageCenter::START_ANIM_SPECIFIC);
    RemoveObserver(this, DvHandler::Of<&Final_Enemy::OnReduceShield>(this), DvMessageCenter::REDUCE_SHIELD_ENEMY);
}

void Final_Enemy::Update() {
    if (!target) return;
    engine::Vec3 to = target->transform().position() - transform().position();
    // Height is dropped, so the boss turns about the vertical axis only and the range below is
    // measured along the floor.
    to.y = 0;
    // A direction of almost no length gives no usable rotation, so the boss keeps its facing.
    if (to.SqrLength() > 1e-6f) transform().SetRotation(engine::Quat::LookRotation(to));
    if (bossState != BossState::Idle) return;
    if (to.Length() <= kShieldRange) {
        // Holds back a second start while ShieldGrow runs; if the target is still in range
        // afterwards, the shield grows again. The missile countdown stands still meanwhile.
        if (!ShieldBigger) {
            ShieldBigger = true;
            PostNotification(this, DvMessageCenter::START_ANIM_SPECIFIC, std::int32_t{2});
            if (auto* a = animator()) a->SetTrigger("ShieldBig");
            StartRoutine(ShieldGrow());
        }
        return;
    }
    delayForMissile -= runtime().time().deltaTime;
    if (delayForMissile < 0) {
        delayForMissile = 0;
        if (!attacking_) StartRoutine(MissileAttack(), "MissileAttack");
    }
}

engine::Routine Final_Enemy::ShieldGrow() {
    co_await engine::WaitForSeconds(1.5);
    // The shield script toggles on 2, so this second post shrinks what the first one in Update
    // made grow.
    PostNotification(this, DvMessageCenter::START_ANIM_SPECIFIC, std::int32_t{2});
    ShieldBigger = false;
}

engine::Routine Final_Enemy::MissileAttack() {
    attacking_ = true;
    bossState = BossState::Attack;
    if (auto* a = animator()) a->SetTrigger("ReadyMissile");
    if (!missileAlreadySpawn) {
        // The flag is still true from the previous attack and must be cleared first, or the wait
        // would end at once.
        missileSpawned = false;
        co_await engine::WaitUntil([this] { return missileSpawned; });
    }
    // A pair left over from an interrupted attack skips the wait above and goes straight to this
    // pause.
    co_await engine::WaitForSeconds(2);
    if (auto* a = animator()) a->SetTrigger("StartMissile");
    co_await engine::WaitForSeconds(2);
    delayForMissile = 5;
    bossState = BossState::Idle;
    attacking_ = false;
}

void Final_Enemy::OnIntroDetail(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (!p) return;
    if (*p == 1) {
        bossState = BossState::Intro;
        if (auto* a = animator()) a->SetTrigger("SetIntro");
    } else if (*p == 0) {
        bossState = BossState::Idle;
    }
}

void Final_Enemy::OnAnimSpecific(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (!p) return;
    if (*p == 3) {
        SpawnMissiles();
    } else if (*p == 4) {
        missileAlreadySpawn = false;
    }
}

void Final_Enemy::SpawnMissiles() {
    for (const bool left : {true, false}) {
        HomingMissile* missile = NextMissile();
        if (!missile) return;
        missile->gameObject().SetActive(true);
        // A reused missile is somewhere else by now, so position and settings are written again
        // before Init.
        missile->transform().SetPosition(transform().position() + transform().up() * kMissileHeight);
        missile->damage = missileDamage;
        missile->movementSpeed = missileSpeed;
        missile->angleChangingSpeed = missileTurn;
        missile->spawnLeft = spawnLeft;
        missile->spawnRight = spawnRight;
        missile->Init(target, left, missileAlwaysHoming);
    }
    missileAlreadySpawn = true;
    missileSpawned = true;
}

HomingMissile* Final_Enemy::NextMissile() {
    HomingMissile* missile = nullptr;
    if (missiles.size() < kMissilesMade) {
        engine::GameObject* made = runtime().Instantiate(hommingObject, transform().position());
        missile = made ? made->GetComponent<HomingMissile>() : nullptr;
        if (!missile) {
            runtime().log().Error("final battle: the missile template \"" + hommingObject +
                                  "\" makes no homing missile; the boss fires none");
            if (made) runtime().Destroy(made);
            return nullptr;
        }
        missiles.push_back(missile);
    } else {
        // The first four calls create missiles. The fifth has curMissile at 4 and takes index 0,
        // the sixth takes index 1, and so on in turn.
        missile = missiles[static_cast<std::size_t>(curMissile) % 2];
    }
    ++curMissile;
    return missile;
}

void Final_Enemy::OnReduceShield(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    // The state stays ShieldDestroy until the boss is up again, so further zeros in that time
    // cannot restart the fall.
    if (!p || *p != 0 || bossState == BossState::ShieldDestroy) return;
    bossState = BossState::ShieldDestroy;
    if (auto* a = animator()) a->SetTrigger("VunerableState");
    // This cuts ShieldGrow and MissileAttack off before they clear their own flags, so that is
    // done here. It must come before ShieldDown starts, or that routine would be stopped as well.
    StopAllRoutines();
    attacking_ = false;
    ShieldBigger = false;
    StartRoutine(ShieldDown());
}

engine::Routine Final_Enemy::ShieldDown() {
    co_await engine::WaitForSeconds(10);
    // Triggers set before the fall may still be pending; clearing them ahead of "RestoreStand"
    // keeps an old one from playing later.
    if (auto* a = animator())
        for (const char* trigger : {"SetIntro", "ShieldBig", "ReadyMissile", "StartMissile", "VunerableState"})
            a->ResetTrigger(trigger);
    // The countdown runs only in Idle, so it begins after the 3 s below: with a pair waiting, the
    // next attack starts about 10 + 3 + 1 = 14 s after the break.
    delayForMissile = missileAlreadySpawn ? 1.0f : 2.5f;
    PostNotification(this, DvMessageCenter::RESET_SHIELD);
    if (auto* a = animator()) a->SetTrigger("RestoreStand");
    co_await engine::WaitForSeconds(3);
    bossState = BossState::Idle;
}

void Final_Enemy::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("PlayerAttack"))
        PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT);
}

}  // namespace vexor
