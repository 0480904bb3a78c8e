#pragma once

#include <array>

#include "engine/core/math.h"

namespace desktop {

/// The phone's acceleration played from the keyboard, for the gym games on a desktop: four held keys tilt the phone
/// (its top away from or towards the player, its right side down or up) and a key press gives one shake, a short
/// burst of strong alternating jolts along the screen's up axis. Readings are in g with the phone's axes, resting
/// flat at (0, 0, -1), as `engine::Accelerometer` documents.
class KeyTilt {
public:
    /// The tilt of a held key, in g along the tilted axis.
    static constexpr float kTilt = 0.7f;
    /// A shake: `kShakeJolts` jolts of `kShakePeak` g, each `kJoltSeconds` long.
    static constexpr float kShakePeak = 2.6f;
    static constexpr int kShakeJolts = 4;
    static constexpr double kJoltSeconds = 0.06;

    enum Direction { Forward, Back, Left, Right };
    void Hold(Direction direction, bool down) { held_[direction] = down; }
    void Shake(double realTime) { shakeStart_ = realTime; }
    engine::Vec3 Read(double realTime) const;

private:
    std::array<bool, 4> held_{};
    double shakeStart_ = -1;
};

}  // namespace desktop
