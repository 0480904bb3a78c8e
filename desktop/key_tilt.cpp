/*
 * Works out the acceleration from the held keys and the time since the shake began.
 */
#include "desktop/key_tilt.h"

namespace desktop {

engine::Vec3 KeyTilt::Read(double realTime) const {
    engine::Vec3 v{0, 0, -1};
    if (held_[Forward]) v.y -= kTilt;
    if (held_[Back]) v.y += kTilt;
    if (held_[Left]) v.x -= kTilt;
    if (held_[Right]) v.x += kTilt;
    if (shakeStart_ >= 0 && realTime >= shakeStart_) {
        const double into = realTime - shakeStart_;
        // At 0.07 s in, this is jolt 1, so -2.6 g; from jolt 4 on nothing is added.
        const int jolt = static_cast<int>(into / kJoltSeconds);
        if (jolt < kShakeJolts) v.y += (jolt % 2 == 0 ? kShakePeak : -kShakePeak);
    }
    return v;
}

}  // namespace desktop
