#pragma once

#include "engine/core/math.h"

namespace vexor {

/// Rotations as Euler angles in degrees, in the convention of map layouts: a rotation about z, then x, then y
/// (q = qy * qx * qz). `ToEulerDegrees` answers each angle in [0, 360).
engine::Vec3 ToEulerDegrees(engine::Quat rotation);
engine::Quat FromEulerDegrees(engine::Vec3 degrees);

}  // namespace vexor
