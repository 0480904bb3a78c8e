#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "BrivantaGym_VexorDance": the dance controller with its songs and settings, the robot's place, the HUD, the
/// pause and result windows, the curtain and the information window, for a portrait screen.
void BuildDanceScene(engine::Runtime& runtime);

}  // namespace vexor
