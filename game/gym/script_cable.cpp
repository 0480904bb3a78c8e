/*
 * Passes a charge from cable to cable as the phone is tilted. The running state message resets
 * each cable, computes its ray origins and starts Run, which finds the neighbours once and then
 * polls the tilt each frame until one of them hands over its charge. Connect lights the piece at
 * once but sets isConnected a second later, and neighbours test that flag, so the charge advances
 * one cable at a time.
 */
#include "game/gym/script_cable.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_world_2d.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/gym/drag_and_drop.h"
#include "game/gym/gym_support.h"
#include "game/gym/picese_script.h"

namespace vexor {

void ScriptCable::Awake() {
    pieceScript = gameObject().GetComponentInParent<piceseScript>();
}

void ScriptCable::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&ScriptCable::OnGameStateChanged>(this),
                                                 DvMessageCenter::VEXORCHAIN_GAMESTATE_CHANGED);
}

void ScriptCable::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&ScriptCable::OnGameStateChanged>(this),
                                                    DvMessageCenter::VEXORCHAIN_GAMESTATE_CHANGED);
}

void ScriptCable::OnGameStateChanged(DvSender, const DvPayload& e) {
    const auto state = e.GetEnum<CRState>();
    if (!state) return;
    // The old run ends before the fields it reads are reset, so two runs never work on one cable.
    StopRoutine(run_);
    if (*state != CRState::RUNNING_ACCEL) {
        inAccelMode = false;
        return;
    }
    if (cableType != CableType::Start) isConnected = false;
    upScript = downScript = leftScript = rightScript = nullptr;
    const float o = cableType == CableType::Normal ? normalRayOffset : startEndRayOffset;
    const engine::Vec3 p = transform().position();
    rightRayCenter = {p.x + o, p.y};
    leftRayCenter = {p.x - o, p.y};
    upRayCenter = {p.x, p.y + o};
    downRayCenter = {p.x, p.y - o};
    // Set before the routine starts, since its loop runs only while this is true.
    inAccelMode = true;
    run_ = StartRoutine(Run());
}

ScriptCable* ScriptCable::Look(engine::Vec2 from, engine::Vec2 direction) const {
    const auto* world = runtime().FindService<engine::PhysicsWorld2D>();
    if (!world) return nullptr;
    const auto hit = world->Raycast(from, direction, rayDistance, layerMask);
    // Only the first hit counts, and it has to carry the cable tag.
    if (!hit || hit->tag() != kCableTriggerTag) return nullptr;
    return hit->gameObject().GetComponent<ScriptCable>();
}

bool ScriptCable::TakesCharge(const ScriptCable* neighbour, engine::Vec3 test, engine::Vec3 a) const {
    // A resting reading of zero lies exactly 1 from {-1, 0, 0} and is refused, as the limit is
    // strict. A reading of {-0.6, -0.7, 0} is about 0.81 away and passes. A cable that is already
    // connected takes no further charge.
    return neighbour && (test - a).Length() < 1.0f && neighbour->isConnected && !isConnected;
}

engine::Routine ScriptCable::Run() {
    if (right) rightScript = Look(rightRayCenter, {1, 0});
    if (left) leftScript = Look(leftRayCenter, {-1, 0});
    if (up) upScript = Look(upRayCenter, {0, 1});
    if (down) downScript = Look(downRayCenter, {0, -1});
    while (inAccelMode) {
        const engine::Vec3 a = DeviceAcceleration(runtime());
        // The charge flows the way the phone leans: from the right neighbour when it leans left, and so on.
        if (TakesCharge(rightScript, leftAccel, a) || TakesCharge(leftScript, rightAccel, a) ||
            TakesCharge(upScript, upAccel, a) || TakesCharge(downScript, downAccel, a)) {
            co_await Connect();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine ScriptCable::Connect() {
    inAccelMode = false;
    if (pieceScript) pieceScript->SetCableIsActive(true);
    // The end is reported as soon as it lights, without the second's wait.
    if (cableType == CableType::End)
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORCHAIN_GAMESTATE_REACHEND, this, {});
    co_await engine::WaitForSeconds(1.0);
    isConnected = true;
}

}  // namespace vexor
