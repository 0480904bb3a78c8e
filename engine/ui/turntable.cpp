/*
 * Spins an object by keeping an angle in degrees, advancing it by frame time and writing it out as
 * a local rotation, which replaces whatever rotation the object had.
 */
#include "engine/ui/turntable.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

void Turntable::OnEnable() {
    angle_ = 0;
    Apply();
}

void Turntable::Update() {
    if (secondsPerTurn <= 0) return;
    angle_ = std::fmod(angle_ + 360.0f * runtime().time().deltaTime / secondsPerTurn, 360.0f);
    Apply();
}

void Turntable::Apply() {
    constexpr float kPi = 3.14159265358979f;
    // A quaternion takes half the angle, in radians: 90 degrees gives 0.785, so s and c are both
    // about 0.707.
    const float half = angle_ * kPi / 360.0f;
    const float s = std::sin(half);
    const float c = std::cos(half);
    switch (axis) {
        case TurnAxis::Vertical:
            transform().SetLocalRotation({0, s, 0, c});
            break;
        case TurnAxis::Horizontal:
            transform().SetLocalRotation({s, 0, 0, c});
            break;
        case TurnAxis::Depth:
            transform().SetLocalRotation({0, 0, s, c});
            break;
    }
}

}  // namespace engine
