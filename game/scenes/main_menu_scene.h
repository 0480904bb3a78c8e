#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "MainMenu_Scene": the menu controller with its eight panels under "Canvas", the selection panels' controllers,
/// the scene curtain ("Canvas/Curtain"), the information window and the announcement window. Every control has a stable
/// path, e.g. "Canvas/MainPanel/Play", "Canvas/MapPanel/Map1", "Canvas/PowerUpPanel/Skip",
/// "Canvas/CharacterPanel/Play"; the deck and leaderboard panels are described in `collection_panels.h`.
void BuildMainMenuScene(engine::Runtime& runtime);

}  // namespace vexor
