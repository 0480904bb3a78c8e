#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "game/menu/ui_button_behaviour.h"

namespace engine {
class AudioClip;
class GameObject;
class Runtime;
class UIText;
}  // namespace engine

namespace vexor {

class InfoTextPanel;
class ResultPanelBehaviour;

/// The pieces the gym scenes share: UI nodes, menu buttons, the pause window, the star result window and the
/// info-text panel. The result window is laid out for a portrait screen of 720 by 1280.
namespace gym_ui {

inline constexpr engine::Vec2 kPortrait{720, 1280};
inline constexpr engine::Vec2 kLandscape{1280, 720};

/// A gym scene's canvas of `screen` units (portrait or landscape), covering the screen from its lower-left corner.
engine::GameObject* Canvas(engine::Runtime& rt, engine::Vec2 screen);
/// The camera that shows the robot's pose model standing in the middle of the scene, over the sky.
void PoseCamera(engine::Runtime& rt);
engine::GameObject* Node(engine::Runtime& rt, engine::GameObject* parent, const std::string& name,
                         engine::Vec2 position = {}, engine::Vec2 size = {});
engine::UIText* Label(engine::Runtime& rt, engine::GameObject* parent, const std::string& name, const std::string& text,
                      engine::Vec2 position = {}, engine::Vec2 size = {});
/// A button posting "UIBUTTON_" + `kind` with `parameter` when clicked.
engine::GameObject* Button(engine::Runtime& rt, engine::GameObject* parent, const std::string& name,
                           const std::string& caption, UIButtonID kind, int parameter, engine::Vec2 position,
                           engine::Vec2 size = {280, 96});
/// "PauseButton" at `buttonPosition`, and "PauseWindow" with "Window/Resume" (parameter 0) and "Window/Quit"
/// (parameter 3), covering `screen`.
void BuildPause(engine::Runtime& rt, engine::GameObject* canvas, engine::Vec2 buttonPosition, engine::Vec2 screen);
/// "ResultWindow" with "Panel" (portrait, texts, stars "Stars/Star0".."Star2", slider) and its behaviour.
ResultPanelBehaviour* BuildResultWindow(engine::Runtime& rt, engine::GameObject* canvas);
/// A sliding info panel `name` with its label "Text".
InfoTextPanel* BuildInfoTextPanel(engine::Runtime& rt, engine::GameObject* canvas, const std::string& name,
                                  engine::Vec2 position);
/// A loaded sound of the registry (a clip, or a sound file the mixer loads); null, logged, when content has none
/// by that key or it does not load.
std::shared_ptr<const engine::AudioClip> LoadedClip(engine::Runtime& rt, const std::string& key);

}  // namespace gym_ui
}  // namespace vexor
