#pragma once

#include "engine/core/math.h"

namespace vexor {

/// Rotations as Euler angles in degrees, in the convention of map layouts: a rotation about z, then x, then y
/// (q = qy * qx * qz), the engine's own. `ToEulerDegrees` answers each angle in [0, 360).
inline engine::Vec3 ToEulerDegrees(engine::Quat rotation) { return rotation.EulerAngles(); }
inline engine::Quat FromEulerDegrees(engine::Vec3 degrees) { return engine::Quat::Euler(degrees); }

}  // namespace vexor
