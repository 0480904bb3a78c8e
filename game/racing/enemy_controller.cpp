/*
 * Feeds each kart a steering and throttle pair and follows its progress round the track. Event
 * handlers write the player's pair into v2, while FixedUpdate fills turning and accel for a rival,
 * with Sense taking precedence over waypoint steering. FixedUpdate does nothing until SetStats has
 * run, so role, codeid, path and recorder must be set before RACING_READY arrives. Trigger
 * contacts advance currentNode, and the recorder gets that progress and the order of arrival. The
 * boost pad works apart from this, as a timer between a trigger contact and Update.
 */
#include "game/racing/enemy_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/racing/game_recorder_racing.h"
#include "game/racing/kart_stats.h"

namespace vexor {

using engine::Vec3;

void EnemyController::Awake() {
    // A car that becomes the player's after Awake must be given id 0 by the code that changes its
    // role, since this test does not run again.
    if (IsPlayer()) id = 0;
    if (!arcadeKart) arcadeKart = gameObject().GetComponent<ArcadeKart>();
}

void EnemyController::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&EnemyController::OnReady>(this), DvMessageCenter::RACING_READY);
    // The race makes a car the player's after it is placed, so every controller listens and the player's acts.
    bus.AddObserver(DvHandler::Of<&EnemyController::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    // These events are static and outlive the controller. Passing `this` as the key lets OnDisable
    // take the lambda out again before its captured pointer goes stale.
    GameRecorderRacing::Accelerate.Add(this, [this] { OnAccelerate(); });
    GameRecorderRacing::Break.Add(this, [this] { OnBrake(); });
}

void EnemyController::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&EnemyController::OnReady>(this), DvMessageCenter::RACING_READY);
    bus.RemoveObserver(DvHandler::Of<&EnemyController::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    GameRecorderRacing::Accelerate.Remove(this);
    GameRecorderRacing::Break.Remove(this);
}

void EnemyController::SetStats() {
    GameMaster* master = GameMaster::instance;
    // Read before the role test because rivals get their stats from the player's level too.
    // Without player data the level keeps its earlier value, 1 by default.
    if (master && master->playerData) playerLevel = master->playerData->VexorGetLV(master->selectedCID);
    Stats stats;
    if (IsPlayer()) {
        std::optional<KartRow> row;
        if (master) {
            const auto table = KartTable(master->characterDatas);
            if (const auto it = table.find(codeid); it != table.end()) row = it->second;
        }
        if (!row)
            runtime().log().Error("EnemyController: '" + codeid + "' has no row in the kart table; it cannot drive");
        // A missing row is passed on as an empty optional, and initReady is still set below.
        stats = PlayerStats(playerLevel, row);
    } else {
        stats = RivalStats(playerLevel, runtime().FindService<engine::Random>());
    }
    if (arcadeKart) arcadeKart->baseStats = stats;
    initReady = true;
    if (IsPlayer() && racingRecord) racingRecord->SetPlayerName(codeid);
}

engine::Vec2 EnemyController::GenerateInput() {
    return IsPlayer() ? v2 : engine::Vec2{turning, accel};
}

void EnemyController::OnJoystick(DvSender, const DvPayload& e) {
    if (!IsPlayer()) return;
    // Only the sideways part is taken. v2.y belongs to the pedals, so moving the stick cannot
    // change the throttle.
    if (const auto* direction = e.TryGet<engine::Vec2>()) v2.x = direction->x;
}

void EnemyController::OnAccelerate() {
    if (!IsPlayer()) return;
    // The event does not say whether the pedal went down or up, so each raise flips the flag: the
    // first gives throttle 1, the second 0. Press and release must therefore raise it once each.
    isAccelPressed = !isAccelPressed;
    v2.y = isAccelPressed ? 1.0f : 0.0f;
}

void EnemyController::OnBrake() {
    if (!IsPlayer()) return;
    isBreakPressed = !isBreakPressed;
    // Pressing the brake at a local speed of 5 gives -1. At a standstill, when rolling backwards
    // or without a kart it gives 0, so braking never starts a reverse.
    if (isBreakPressed) v2.y = arcadeKart && arcadeKart->LocalSpeed() > 0 ? -1.0f : 0.0f;
}

void EnemyController::FixedUpdate() {
    if (!initReady || !arcadeKart) return;
    if (IsPlayer()) {
        // Braking stops at a standstill instead of reversing.
        if (isBreakPressed && arcadeKart->LocalSpeed() < 0) v2.y = 0;
        if (racingRecord && arcadeKart->rigidbody())
            racingRecord->speedPlayer = arcadeKart->rigidbody()->velocity().Length() * 4;
        return;
    }
    // Must come before the waypoint steering: when it sets avoiding, its turning value has to
    // stand and the block below is skipped.
    Sense();
    if (!avoiding) {
        if (currentNode >= 0 && currentNode < static_cast<int>(nodes.size()) && nodes[currentNode]) {
            const Vec3 p = transform().InverseTransformPoint(nodes[currentNode]->position());
            const float length = p.Length();
            // In the car's own frame x is the sideways offset, so dividing by the length gives a
            // value from -1 to 1. A waypoint at (3, 0, 4) has length 5 and gives 0.6. The length
            // test avoids dividing by zero on top of the waypoint.
            turning = length > 0 ? p.x / length : 0;
        }
        accel = 1;
    }
}

void EnemyController::Sense() {
    avoiding = false;
    auto* world = runtime().FindService<engine::PhysicsWorld>();
    if (!world) return;
    const engine::Transform& t = transform();
    const Vec3 forward = t.forward();
    const Vec3 right = t.right();
    const Vec3 up = t.up();
    const Vec3 o = t.position() + forward * frontSensorPosition.z + up * frontSensorPosition.y;
    // The centre ray is a gate: the four side probes are cast only when something lies straight
    // ahead within sensorLength.
    if (!world->Raycast(o, forward, sensorLength)) return;
    float a = 0;
    const auto probe = [&](Vec3 origin, Vec3 direction, float adjustment) {
        const auto hit = world->Raycast(origin, direction, sensorLength);
        if (!hit || !hit->collider) return;
        const std::string& tag = hit->collider->gameObject().tag();
        if (tag != "Terrains" && tag != "Enemy" && tag != "Player") return;
        const bool racer = tag == "Enemy" || tag == "Player";
        // For unit vectors, a value above 0.3 means the surface faces within about 72 degrees of
        // the collider's left or right axis. Terrain facing straight up or straight along the
        // collider's forward axis gives 0 and is ignored. Cars count whatever the angle.
        const bool steep = std::fabs(engine::Dot(hit->normal, hit->collider->transform().right())) > 0.3f;
        if (racer || steep) {
            a += adjustment;
            avoiding = true;
        }
    };
    const Vec3 rightOrigin = o + right * frontSideSensorPosition;
    const Vec3 leftOrigin = o - right * frontSideSensorPosition;
    // Hits on the right push left and hits on the left push right, and the pushes add up. Both
    // right probes give -2.5; with the left forward probe as well the sum is -1.
    probe(rightOrigin, forward, -1.5f);
    probe(rightOrigin, engine::Quat::AngleAxis(frontSensorAngle, up) * forward, -1.0f);
    probe(leftOrigin, forward, 1.5f);
    probe(leftOrigin, engine::Quat::AngleAxis(-frontSensorAngle, up) * forward, 1.0f);
    if (avoiding) {
        turning = a;
        // After the first crossing of the finish line, swerving also pulls the throttle negative,
        // by the size of the sum. Before that, accel keeps its last value.
        if (finishLineTouchFirst) accel = -std::fabs(a);
    }
}

void EnemyController::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    const int count = static_cast<int>(nodes.size());
    if (tag == "Node") {
        // Only the awaited waypoint counts, compared by address. Touching one twice or out of
        // order changes nothing, so skipping part of the track brings no progress.
        if (currentNode < 0 || currentNode >= count || &other.transform() != nodes[currentNode]) return;
        currentNode += 1;
        // Reported before the wrap below: with 10 nodes, touching node 8 reports 9, and only then
        // does currentNode go back to 0.
        if (!endRace && racingRecord) racingRecord->UpdateNodes(id, currentNode);
        if (currentNode + 1 == count) {
            currentNode = 0;
            reachFinalTrigger = true;
        }
    } else if (tag == "FinishLine") {
        // The first contact is only remembered. A later one ends the race for this car, provided
        // the waypoints have been run through by then.
        if (!finishLineTouchFirst) {
            finishLineTouchFirst = true;
        } else if (reachFinalTrigger && !onceSend) {
            onceSend = true;
            endRace = true;
            if (racingRecord) {
                racingRecord->TouchFinishLine(id);
                // The order of the pushes is the placing, and onceSend keeps each car to a single
                // entry.
                racingRecord->rankPos.push_back(id);
            }
        }
    } else if (tag == "Respawn" && count > 0) {
        v2 = {};
        // Without this the car would keep its falling speed after being put back.
        if (arcadeKart && arcadeKart->rigidbody()) arcadeKart->rigidbody()->SetVelocity({});
        // Before the first waypoint, the previous one is the last.
        const int previous = currentNode > 0 ? currentNode - 1 : count - 1;
        // Clamped so that it is always a valid index. With currentNode 4 the car lands 3 units
        // above node 3, turned like node 4.
        const int current = std::min(std::max(currentNode, 0), count - 1);
        if (nodes[previous] && nodes[current])
            transform().SetPositionAndRotation(nodes[previous]->position() + Vec3::Up() * 3,
                                               nodes[current]->rotation());
    }
}

void ArcadeKartPowerup::OnTriggerEnter(engine::Collider& other) {
    if (isCoolingDown) return;
    // The collider may sit on a child object, so the kart is looked up on the body it belongs to.
    // Anything without a kart passes without starting the cooldown.
    engine::Rigidbody* body = other.attachedRigidbody();
    auto* kart = body ? body->gameObject().GetComponent<ArcadeKart>() : nullptr;
    if (!kart) return;
    lastActivatedTimestamp = static_cast<float>(runtime().time().time);
    // A copy, so the pad's configured boost stays unchanged and each kart starts with no elapsed
    // time.
    StatPowerup boost = boostStats;
    boost.ElapsedTime = 0;
    kart->AddPowerup(boost);
    if (onPowerupActivated) onPowerupActivated();
    isCoolingDown = true;
    if (hideWhenActivated) ShowChildren(false);
}

void ArcadeKartPowerup::Update() {
    if (!isCoolingDown) return;
    if (static_cast<float>(runtime().time().time) - lastActivatedTimestamp > cooldown) {
        isCoolingDown = false;
        if (hideWhenActivated) ShowChildren(true);
        if (onPowerupFinishCooldown) onPowerupFinishCooldown();
    }
}

void ArcadeKartPowerup::ShowChildren(bool show) {
    // Only the children are switched off. The pad itself stays active, so its Update can still end
    // the cooldown.
    for (engine::GameObject* child : gameObject().children())
        child->SetActive(show);
}

}  // namespace vexor
