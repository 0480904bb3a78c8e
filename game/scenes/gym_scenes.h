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

/// "BrivantaGym_VexorChainReaction": the board, the tray and the puzzle layouts of the content (the built-in ones
/// when content has none) under an orthographic camera, the drag-and-drop controller with its clock, the touch
/// surface, HUD, result window, pause, curtain and information window, for a portrait screen.
void BuildChainReactionScene(engine::Runtime& runtime);

}  // namespace vexor
