#pragma once

#include <string_view>

namespace engine {
class Runtime;
}

namespace vexor {

/// Registers every scene of the game (`kGameScenes`) with its builder. Scenes whose components are not built yet
/// get a stand-in that shows the scene's name and a way back to the main menu.
void RegisterGameScenes(engine::Runtime& runtime);

/// The stand-in scene: a title with the scene's name and a "Kembali" button that goes back to the main menu
/// through the loading scene.
void BuildStandInScene(engine::Runtime& runtime, std::string_view sceneName);

}  // namespace vexor
