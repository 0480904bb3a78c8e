#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "VexorCoreGame_Level1" to "VexorCoreGame_Level3": the level controller with its building manager, the ground,
/// the follow and minimap cameras, the intro cut-scene, and the HUD (scores, joystick, attack, transform and
/// special buttons, minimap, boss bar), pause window, result panels, curtain and information window, laid out for
/// a 1280 x 720 landscape screen.
void BuildCityLevelScene(engine::Runtime& runtime);
/// "VexorMiniGame_Colloseum": the same level in its colosseum form, with the colosseum's result panel.
void BuildColloseumScene(engine::Runtime& runtime);

}  // namespace vexor
