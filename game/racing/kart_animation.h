#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace vexor {

class ArcadeKart;

/// One animated wheel: the transform that turns, the axis it rolls about and the axis it steers about (its own).
struct KartWheel {
    engine::Transform* wheelTransform = nullptr;
    engine::Vec3 axleAxis{1, 0, 0};
    engine::Vec3 steeringAxis{0, 1, 0};
};

/// The karts' wheels: each physics step the shown steering follows the kart's steering input at most `damping` a
/// second; after each frame the wheels roll with the kart's `LocalSpeed()` (x 10 units a second, over their radius)
/// and the front wheels turn by the shown steering times `maxSteeringAngle`.
class KartAnimation : public engine::Component {
public:
    ArcadeKart* kartController = nullptr;
    float steeringAnimationDamping = 10;
    float frontWheelRadius = 0.3f;
    float rearWheelRadius = 0.3f;
    float maxSteeringAngle = 30;
    KartWheel frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;

    float smoothedSteeringInput = 0;
    /// Degrees rolled so far by the front and by the rear wheels.
    float frontSpin = 0;
    float rearSpin = 0;

protected:
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void Pose(const KartWheel& wheel, float spin, float steer);
};

}  // namespace vexor
