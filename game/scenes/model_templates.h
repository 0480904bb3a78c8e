#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// Registers the builders of the display models the content names by template: "PoseModel" (a robot posing in
/// the menus), "CharacterModel", "CarModel" and "FaceMask" (headless, an object tree with a root named after the
/// template and a "Body" child that the front end draws from the asset's data; the game moves, shows and hides the
/// root), and "HillCarModel", the hill race's drivable car.
void RegisterModelTemplates(engine::Runtime& runtime);

}  // namespace vexor
