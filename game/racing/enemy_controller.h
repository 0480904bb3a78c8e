#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/racing_types.h"

namespace engine {
class Transform;
}

namespace vexor {

class GameRecorderRacing;

/// The racer controller on every car and the kart's input source. For the player it turns the joystick
/// (VB_JOYSTICK_RAW) and the recorder's pedal events into input; a rival drives towards the track's waypoints and
/// swerves around walls and cars its front rays see. On RACING_READY it gives the kart its stats. It reports
/// waypoints and the finish to the recorder and puts a car that fell off the track back on it.
class EnemyController : public engine::Component, public IInput, public engine::ITriggerListener {
public:
    // Configured.
    RacingCharacterType tipeKarakter = RacingCharacterType::Enemy;
    int id = 1;
    std::string codeid;
    float sensorLength = 3;
    engine::Vec3 frontSensorPosition{0, 0.2f, 0.5f};
    float frontSideSensorPosition = 0.2f;
    float frontSensorAngle = 30;
    ArcadeKart* arcadeKart = nullptr;
    GameRecorderRacing* racingRecord = nullptr;

    // Run time.
    int playerLevel = 1;
    float turning = 0;
    float accel = 0;
    std::vector<engine::Transform*> nodes;
    int currentNode = 0;
    bool avoiding = false;
    bool initReady = false;
    bool isAccelPressed = false;
    bool isBreakPressed = false;
    engine::Vec2 v2;
    bool finishLineTouchFirst = false;
    bool endRace = false;
    bool reachFinalTrigger = false;
    bool onceSend = false;

    engine::Vec2 GenerateInput() override;
    void SetPath(const std::vector<engine::Transform*>& path) { nodes = path; }
    /// What RACING_READY does: the stats from the robot's level and the kart table.
    void SetStats();
    void OnAccelerate();
    void OnBrake();
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void OnReady(DvSender, const DvPayload&) { SetStats(); }
    void OnJoystick(DvSender, const DvPayload& e);
    void Sense();
    bool IsPlayer() const { return tipeKarakter == RacingCharacterType::Player; }
};

/// A boost pad: a kart's body entering it gets a full boost unless the pad is cooling down. A pad set to hide
/// hides its children (its visible part) until the cooldown ends.
class ArcadeKartPowerup : public engine::Component, public engine::ITriggerListener {
public:
    StatPowerup boostStats;
    float cooldown = 5;
    bool hideWhenActivated = false;
    std::function<void()> onPowerupActivated;
    std::function<void()> onPowerupFinishCooldown;

    float lastActivatedTimestamp = -9999;
    bool isCoolingDown = false;

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Update() override;

private:
    void ShowChildren(bool show);
};

}  // namespace vexor
