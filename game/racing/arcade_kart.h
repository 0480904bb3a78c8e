#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {
class GameObject;
class PhysicsWorld;
class Rigidbody;
class Transform;
}  // namespace engine

namespace vexor {

/// A kart's driving numbers (speeds in world units per second, angles in degrees). Two records add field by field.
struct Stats {
    float TopSpeed = 10;
    float Acceleration = 5;
    float ReverseSpeed = 5;
    float ReverseAcceleration = 5;
    /// The thrust factor at standstill is 5 times this.
    float AccelerationCurve = 4;
    float Braking = 10;
    float CoastingDrag = 4;
    float Grip = 0.95f;
    float Steer = 5;
    float AddedGravity = 1;
    float Suspension = 0.2f;

    Stats operator+(const Stats& o) const;
    bool operator==(const Stats&) const = default;
};

/// A timed boost: `modifiers` add to the base stats while `ElapsedTime` has not passed `MaxTime`.
struct StatPowerup {
    Stats modifiers{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string PowerUpID;
    float ElapsedTime = 0;
    float MaxTime = 5;
};

/// A source of a kart's input: x steer, y pedal, each -1..1.
class IInput {
public:
    virtual ~IInput() = default;
    virtual engine::Vec2 GenerateInput() = 0;
};

/// The kart body: a rigid body moved each physics step by an arcade model instead of simulated wheels. The wheels
/// are points casting rays down; the fraction that touch ground scales thrust, steering and grip. Needs a
/// `Rigidbody` on its own object and the runtime's `PhysicsWorld`; without either it logs once and does nothing.
class ArcadeKart : public engine::Component, public engine::ICollisionListener {
public:
    static constexpr engine::LayerMask kDefaultGroundLayers = ~(1u << 2);

    // Configured.
    Stats baseStats;
    engine::Transform* CenterOfMass = nullptr;
    std::vector<engine::Transform*> Wheels;
    engine::LayerMask GroundLayers = kDefaultGroundLayers;
    float RaycastDist = 0.3f;
    float MinHeightThreshold = 0.02f;
    engine::Transform* SuspensionBody = nullptr;
    bool canMove = true;

    // Run time.
    engine::Vec2 Input;
    float AirPercent = 0;
    float GroundPercent = 0;
    engine::Vec3 suspensionNeutralPos;
    engine::Quat suspensionNeutralRot;
    std::vector<IInput*> m_Inputs;
    std::vector<StatPowerup> activePowerupList;
    Stats finalStats;

    void AddPowerup(const StatPowerup& statPowerup) { activePowerupList.push_back(statPowerup); }
    void SetCanMove(bool move) { canMove = move; }
    /// The signed speed as a share of the limit in the travelled direction; the pedal input while the kart may not
    /// move; 0 while it moves mostly sideways.
    float LocalSpeed() const;
    /// Upright, keeping the heading.
    void Reset();
    engine::Rigidbody* rigidbody() const { return body_; }
    engine::GameObject* lastGroundCollided() const { return lastGround_.lock().get(); }
    bool IsStuck() const;

    /// One physics step of `dt` seconds, as `FixedUpdate` runs it.
    void Step(float dt);

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void ResetIfStuck();
    void GatherInputs();
    void TickPowerups(float dt);
    float CountGroundedWheels();
    void GroundVehicle(float minHeight);
    void MoveVehicle(float accelInput, float turnInput, float dt);
    void GroundAirbourne(float dt);
    void ApplyAngularSuspension(float dt);
    void AnimateSuspension(float dt);
    bool Ready();

    engine::Rigidbody* body_ = nullptr;
    engine::PhysicsWorld* world_ = nullptr;
    std::weak_ptr<engine::GameObject> lastGround_;
    bool started_ = false;
    bool warned_ = false;
};

}  // namespace vexor
