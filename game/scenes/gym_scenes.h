#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "BrivantaGym_VexorDance": the dance controller with its songs and settings, the robot's place, the HUD, the
/// pause and result windows, the curtain and the information window, for a portrait screen.
void BuildDanceScene(engine::Runtime& runtime);

/// "BrivantaGym_VexorPumpUp": the pump-up controller with its settings and sounds, the robot's place, the arm
/// indicator and counters, the result panel, pause, curtain and information window, for a landscape screen.
void BuildPumpUpScene(engine::Runtime& runtime);

}  // namespace vexor
