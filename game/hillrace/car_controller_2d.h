#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_2d_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class AudioSource;
class GameObject;
class Rigidbody2D;
class Transform;
class WheelJoint2D;
}  // namespace engine

namespace vexor {

class GroundCheck;

/// The hill car (on the car template "<CID>_HILL"): the horizontal input axis (the pedals) drives both wheel
/// motors; in the air, after half a second, the pedals tilt the car. The race ends at the first of: the body
/// entering a trigger tagged "Finish" (a win), the body hitting something tagged "Rock", the roof touching the
/// ground (`Overturned`); each posts RACING_RESULT once, later ones are ignored. On RACING_RESULT the car stops
/// taking input, stops and turns kinematic with its wheels.
class CarController2D : public engine::Component,
                        public engine::ITriggerListener2D,
                        public engine::ICollisionListener2D {
public:
    static constexpr float kMaxMotorTorque = 10000;
    /// Extra motor speed while the nose points 15 to 50 degrees up, to get over crests.
    static constexpr float kClimbBoost = 100;
    static constexpr float kAirTorque = 50;
    static constexpr double kAirArmSeconds = 0.5;

    // Configured.
    bool isActive = true;
    float speed = 1000;
    engine::Rigidbody2D* body = nullptr;
    engine::Transform* COM = nullptr;
    engine::WheelJoint2D* rearWheel = nullptr;
    engine::WheelJoint2D* frontWheel = nullptr;
    GroundCheck* rearGround = nullptr;
    GroundCheck* frontGround = nullptr;
    engine::Transform* rear3DWheel = nullptr;
    engine::Transform* front3DWheel = nullptr;
    engine::AudioSource* skidClip = nullptr;
    engine::AudioSource* EngineIdle = nullptr;
    engine::AudioSource* EngineOn = nullptr;

    // Run-time.
    bool isGrounded = false;
    bool frontRot = false;
    bool rearRot = false;
    bool isReadytoRotate = false;
    bool isToggleRotate = true;
    bool isPlayAudio = false;
    bool isGameOver = false;
    bool isWin = false;
    float movement = 0;

    /// The roof touched the ground.
    void Overturned();
    /// The body's roll in degrees, -180 to 180, counter-clockwise (nose up when driving right) positive.
    float RollAngle() const;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void OnRacingResult(DvSender sender, const DvPayload& e);
    void End(bool win);
    void Stop();
    void Drive(engine::WheelJoint2D* wheel, bool on, float motorSpeed);
    void EngineSound(bool on);
    engine::Routine ArmAirRotation();

    engine::RoutineHandle arming_;
    bool armingPending_ = false;
};

}  // namespace vexor
