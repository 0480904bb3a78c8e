/*
 * Drives the kart by rewriting its rigid body's velocity on each physics step. A step settles the
 * input and the boosted stats first, then casts the wheel rays, because the driving code scales
 * its effect by the share of wheels on the ground. Steering turns the velocity itself, and grip
 * removes the part that points sideways. Extra gravity and the visual suspension come last. The
 * body and world are looked up once, and without them a step does nothing.
 */
#include "game/racing/arcade_kart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace vexor {

using engine::Vec3;

// The values are matched by position, so they must follow the order of the fields in `Stats`. A
// field left out at the end would take its default instead of the sum.
Stats Stats::operator+(const Stats& o) const {
    return {TopSpeed + o.TopSpeed,
            Acceleration + o.Acceleration,
            ReverseSpeed + o.ReverseSpeed,
            ReverseAcceleration + o.ReverseAcceleration,
            AccelerationCurve + o.AccelerationCurve,
            Braking + o.Braking,
            CoastingDrag + o.CoastingDrag,
            Grip + o.Grip,
            Steer + o.Steer,
            AddedGravity + o.AddedGravity,
            Suspension + o.Suspension};
}

// Direction comes from the forward part of the velocity, but size from its full length. At 5 units
// per second forward with a `TopSpeed` of 10 the result is 0.5; at 2.5 backwards with a
// `ReverseSpeed` of 5 it is -0.5.
float ArcadeKart::LocalSpeed() const {
    if (!canMove) return Input.y;
    if (!body_) return 0;
    const Vec3 velocity = body_->velocity();
    const float d = engine::Dot(transform().forward(), velocity);
    if (std::fabs(d) <= 0.1f) return 0;
    const float speed = velocity.Length();
    return d > 0 ? speed / finalStats.TopSpeed : -speed / finalStats.ReverseSpeed;
}

void ArcadeKart::Reset() {
    transform().SetRotation(engine::Quat::Euler(0, transform().eulerAngles().y, 0));
}

// Stuck means standing still with the pedal pressed and no wheel ray hitting. When `Step` asks,
// `Input` and `GroundPercent` still hold the previous step's values.
bool ArcadeKart::IsStuck() const {
    const float speed = body_ ? body_->velocity().Length() : 0;
    return speed < 0.01f && GroundPercent <= 0 && Input.y != 0;
}

void ArcadeKart::Start() {
    Ready();
}

bool ArcadeKart::Ready() {
    if (started_) return body_ && world_;
    // Set before the lookups, so a kart that lacks a part logs its error once. Input components
    // added after this point are not picked up.
    started_ = true;
    body_ = gameObject().GetComponent<engine::Rigidbody>();
    world_ = runtime().FindService<engine::PhysicsWorld>();
    m_Inputs.clear();
    for (const auto& component : gameObject().components())
        if (auto* input = dynamic_cast<IInput*>(component.get())) m_Inputs.push_back(input);
    if (SuspensionBody) {
        suspensionNeutralPos = SuspensionBody->localPosition();
        suspensionNeutralRot = SuspensionBody->localRotation();
    }
    finalStats = baseStats;
    if (!body_ || !world_) {
        runtime().log().Error("ArcadeKart on '" + gameObject().name() + "': needs a Rigidbody and a physics world");
        return false;
    }
    return true;
}

void ArcadeKart::FixedUpdate() {
    Step(runtime().time().fixedDeltaTime);
}

// The order matters: `TickPowerups` sets the `finalStats` that the later calls read, and
// `CountGroundedWheels` sets the ground and air shares.
void ArcadeKart::Step(float dt) {
    if (!Ready()) return;
    ResetIfStuck();
    GatherInputs();
    TickPowerups(dt);
    if (CenterOfMass) {
        const Vec3 local = transform().InverseTransformPoint(CenterOfMass->position());
        // Setting the centre rebuilds the body's shape, so only a change is passed on.
        if ((local - body_->centerOfMass()).SqrLength() > 1e-12f) body_->SetCenterOfMass(local);
    }
    const float minHeight = CountGroundedWheels();
    GroundVehicle(minHeight);
    if (canMove) MoveVehicle(Input.y, Input.x, dt);
    GroundAirbourne(dt);
    AnimateSuspension(dt);
}

// Puts the kart on the top centre of the bounds of the last ground it hit. Nothing happens if that
// object is gone or has no collider.
void ArcadeKart::ResetIfStuck() {
    if (!IsStuck()) return;
    engine::GameObject* ground = lastGroundCollided();
    if (!ground) return;
    const auto* collider = ground->GetComponent<engine::Collider>();
    if (!collider) return;
    const engine::Bounds bounds = collider->bounds();
    transform().SetPosition({bounds.center.x, bounds.max().y, bounds.center.z});
}

// Sources are not added up: the last one with a non-zero value wins, and an idle source does not
// cancel an earlier one.
void ArcadeKart::GatherInputs() {
    Input = {};
    for (IInput* source : m_Inputs) {
        const engine::Vec2 v = source->GenerateInput();
        if (v.x != 0 || v.y != 0) Input = v;
    }
}

void ArcadeKart::TickPowerups(float dt) {
    // Expired boosts go before time is added, so one with `MaxTime` 1 and steps of 0.5 counts in
    // three steps, at 0.5, 1.0 and 1.5, and is removed in the fourth.
    std::erase_if(activePowerupList, [](const StatPowerup& p) { return p.ElapsedTime > p.MaxTime; });
    Stats sum{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (StatPowerup& powerup : activePowerupList) {
        powerup.ElapsedTime += dt;
        sum = sum + powerup.modifiers;
    }
    finalStats = baseStats + sum;
    // Boosts can push these shares past 1: a grip of 0.95 plus 0.2 is cut back to 1.
    finalStats.Grip = engine::Clamp01(finalStats.Grip);
    finalStats.Suspension = engine::Clamp01(finalStats.Suspension);
}

float ArcadeKart::CountGroundedWheels() {
    float minHeight = std::numeric_limits<float>::max();
    int hits = 0;
    for (engine::Transform* wheel : Wheels) {
        if (!wheel) continue;
        const auto hit = world_->Raycast(wheel->position(), -Vec3::Up(), RaycastDist, engine::kDefaultRaycastLayers);
        if (!hit) continue;
        ++hits;
        // A hit at distance 0 counts as ground contact but gives no height. If no hit gives one,
        // the huge start value is returned and `GroundVehicle` does nothing.
        if (hit->distance > 0) minHeight = std::min(minHeight, hit->distance);
    }
    // Null wheels are skipped above but still count in the size: 3 hits out of 4 entries give
    // 0.75. A kart without wheels is always airborne.
    GroundPercent = Wheels.empty() ? 0.0f : static_cast<float>(hits) / static_cast<float>(Wheels.size());
    AirPercent = 1 - GroundPercent;
    return minHeight;
}

// With all wheels touching, a lowest height of 0.005 and a threshold of 0.02, the kart is raised
// by 0.015.
void ArcadeKart::GroundVehicle(float minHeight) {
    if (GroundPercent >= 1 && minHeight < MinHeightThreshold)
        transform().Translate(transform().up() * (MinHeightThreshold - minHeight));
}

void ArcadeKart::MoveVehicle(float a, float s, float dt) {
    const Stats& st = finalStats;
    const Vec3 v = body_->velocity();
    const Vec3 up = transform().up();
    const float vz = transform().InverseTransformDirection(v).z;
    const bool pedalForward = a >= 0;
    const bool movingForward = vz >= 0;
    const float maxSpeed = pedalForward ? st.TopSpeed : st.ReverseSpeed;
    float power = pedalForward ? st.Acceleration : st.ReverseAcceleration;
    const float speed = v.Length();
    // A limit of 0 counts as full speed, which avoids dividing by it.
    const float share = maxSpeed != 0 ? speed / maxSpeed : 1.0f;
    // Thrust fades as speed grows: with a curve of 4 the factor is 20 at standstill, 15.25 at half
    // speed and 1 at the limit.
    const float ramp = engine::Lerp(st.AccelerationCurve * 5, 1, share * share);
    const bool braking = pedalForward != movingForward;
    if (braking) power = st.Braking;
    const float turn = s * st.Steer;
    const Vec3 fwd = engine::Quat::AngleAxis(turn, up) * transform().forward();
    Vec3 thrust = fwd * (a * power * ramp * GroundPercent);
    Vec3 sideAxisFwd = fwd;
    sideAxisFwd.y = engine::Lerp(fwd.y, 0, st.Suspension);
    const bool overMax = speed >= maxSpeed;
    // Above the limit the pedal adds nothing, but braking must still work there.
    if (overMax && !braking) thrust = {};
    Vec3 next = v + thrust * dt;
    // Driving leaves vertical speed as it was, so thrust on a slope cannot launch the kart or
    // cancel its fall.
    next.y = v.y;
    // Caps what thrust adds in this step. A kart that was already over the limit is not cut down
    // at once.
    if (GroundPercent > 0 && !overMax && next.Length() > maxSpeed) next = next.Normalized() * maxSpeed;
    if (std::fabs(a) < 0.01f) next = engine::MoveTowards(next, {0, v.y, 0}, dt * st.CoastingDrag);
    body_->SetVelocity(next);
    ApplyAngularSuspension(dt);
    if (GroundPercent > 0) {
        // The yaw target changes sign when the kart rolls backwards with the pedal in reverse. A
        // `turn` of 5 gives a target of 2, or -2 in reverse.
        const float k = (vz < 0 && a < 0) ? -0.4f : 0.4f;
        Vec3 w = body_->angularVelocity();
        w.y = engine::MoveTowards(w.y, turn * k, dt * 20);
        body_->SetAngularVelocity(w);
        body_->SetVelocity(engine::Quat::AngleAxis(turn * 25 * dt, Vec3::Up()) * body_->velocity());
        const Vec3 side = engine::Cross(sideAxisFwd, up);
        const Vec3 velocity = body_->velocity();
        const float lateral = engine::Dot(velocity, side);
        // At a grip of 0.95 and a `dt` of 0.02 the factor is 0.57, so on level ground over half of
        // the sideways speed goes in one step.
        body_->SetVelocity(velocity - side * (lateral * st.Grip * 30 * dt));
    }
}

// Damps pitch and roll but not yaw: both axes are flattened, so `tilt` has no vertical part. With
// half the wheels or fewer on the ground, the strength is held to 0.5.
void ArcadeKart::ApplyAngularSuspension(float dt) {
    Vec3 right = transform().right();
    right.y = 0;
    Vec3 forward = transform().forward();
    forward.y = 0;
    Vec3 w = body_->angularVelocity();
    const Vec3 tilt = right * engine::Dot(w, right) + forward * engine::Dot(w, forward);
    const float k = GroundPercent > 0.5f ? finalStats.Suspension : std::min(finalStats.Suspension, 0.5f);
    w -= tilt * (k * 10 * dt);
    body_->SetAngularVelocity(w);
}

void ArcadeKart::GroundAirbourne(float dt) {
    // Applies when no wheel ray hits. `AddedGravity` is a multiple of the world's gravity, so 1
    // adds one full share.
    if (AirPercent >= 1) body_->SetVelocity(body_->velocity() + world_->gravity() * (dt * finalStats.AddedGravity));
}

void ArcadeKart::AnimateSuspension(float dt) {
    if (!SuspensionBody) return;
    Vec3 e = transform().eulerAngles();
    e = {engine::Repeat(e.x, 360), engine::Repeat(e.y, 360), engine::Repeat(e.z, 360)};
    // Angles lie in 0 to 360, so level is whichever end is nearer: a pitch of 350 is measured from
    // 360, not from 0.
    const float base = std::fabs(360 - e.x) < std::fabs(e.x) ? 360.0f : 0.0f;
    const float t = engine::InverseLerp(0, finalStats.Suspension * 45, engine::DeltaAngle(base, e.x));
    // Squaring softens small pitches: with a suspension of 0.2 the range is 9 degrees, so a pitch
    // of 4.5 gives 0.5, then 0.25, and shows as 1.125.
    const float x = engine::Lerp(base, e.x, t * t);
    const engine::Quat target = SuspensionBody->rotation().Inverse() * engine::Quat::Euler(x, e.y, e.z);
    SuspensionBody->SetLocalPosition(engine::Lerp(SuspensionBody->localPosition(), suspensionNeutralPos, dt * 5));
    SuspensionBody->SetLocalRotation(engine::Quat::Slerp(SuspensionBody->localRotation(), target, dt * 5));
}

void ArcadeKart::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject& other = collision.gameObject();
    // Remembers ground for `ResetIfStuck`. The reference is weak, so it does not keep a destroyed
    // object alive.
    if (GroundLayers & engine::LayerBit(other.layer())) lastGround_ = other.Ref();
}

}  // namespace vexor
