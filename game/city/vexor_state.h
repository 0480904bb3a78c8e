#pragma once

namespace vexor {

/// The player's form: the robot walks and fights, the car drives.
enum class VexorState { VexorState_ROBOT = 0, VexorState_CAR = 1 };

}  // namespace vexor
