/*
 * Poses a kart's wheels from its controller. The physics step only eases the steering value; the
 * late update reads it, advances both spin angles and passes them to one helper. Without a
 * controller, both steps change nothing.
 */
#include "game/racing/kart_animation.h"

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/racing/arcade_kart.h"

namespace vexor {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

void KartAnimation::FixedUpdate() {
    if (!kartController) return;
    smoothedSteeringInput = engine::MoveTowards(smoothedSteeringInput, kartController->Input.x,
                                                steeringAnimationDamping * runtime().time().deltaTime);
}

void KartAnimation::LateUpdate() {
    if (!kartController) return;
    const float roll = kartController->LocalSpeed() * 10 * runtime().time().deltaTime * kDegreesPerRadian;
    // At `LocalSpeed()` 1 and a 0.02 s frame, `roll` is about 11.5, so a 0.3 radius turns about 38
    // degrees. A zero radius skips the division.
    if (frontWheelRadius > 0) frontSpin = std::fmod(frontSpin + roll / frontWheelRadius, 360.0f);
    if (rearWheelRadius > 0) rearSpin = std::fmod(rearSpin + roll / rearWheelRadius, 360.0f);
    const float steer = smoothedSteeringInput * maxSteeringAngle;
    Pose(frontLeftWheel, frontSpin, steer);
    Pose(frontRightWheel, frontSpin, steer);
    Pose(rearLeftWheel, rearSpin, 0);
    Pose(rearRightWheel, rearSpin, 0);
}

void KartAnimation::Pose(const KartWheel& wheel, float spin, float steer) {
    if (!wheel.wheelTransform) return;
    // The roll is applied first and the steering second, so the steering axis does not tumble with
    // the wheel.
    wheel.wheelTransform->SetLocalRotation(engine::Quat::AngleAxis(steer, wheel.steeringAxis) *
                                           engine::Quat::AngleAxis(spin, wheel.axleAxis));
}

}  // namespace vexor
