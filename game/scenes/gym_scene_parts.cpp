/*
 * Builds the UI pieces that the scenes are put together from, and two helpers for the camera and
 * for sounds. Every canvas piece starts as a Node, an object with a UIRect; Label and Button add
 * to that, and the window builders combine them. A window builder also stores the widgets it makes
 * in the fields of the behaviour that drives them, so the widgets have to exist before that
 * behaviour starts its work.
 */
#include "game/scenes/gym_scene_parts.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/result_panel_behaviour.h"
#include "game/core/game_master.h"
#include "game/gym/info_text_panel.h"
#include "game/gym/pause_window_behaviour.h"
#include "game/scenes/scene_style.h"

namespace vexor::gym_ui {

using engine::GameObject;
using engine::Runtime;
using engine::Vec2;

GameObject* Canvas(Runtime& rt, Vec2 screen) {
    GameObject* canvas = rt.CreateGameObject("Canvas");
    auto* rect = canvas->AddComponent<engine::UIRect>();
    rect->SetSizeDelta(screen);
    // With the pivot in the corner the canvas reaches right and up from its position by the whole
    // of `screen`.
    rect->SetPivot({0, 0});
    return canvas;
}

void PoseCamera(Runtime& rt) {
    GameObject* object = rt.CreateGameObject("Main Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    camera->fieldOfView = 40;
    camera->backgroundColor = style::kSky;
    // A pose model stands about two units high at the origin.
    object->transform().SetPosition({0, 1.4f, -7.5f});
    // Has to follow SetPosition, since the direction is worked out from where the camera stands.
    // Aiming 0.3 lower over a distance of 7.5 tilts it down by a little over two degrees, at about
    // the middle of the model.
    object->transform().LookAt({0, 1.1f, 0});
}

GameObject* Node(Runtime& rt, GameObject* parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject* object = rt.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return object;
}

engine::UIText* Label(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Vec2 position,
                      Vec2 size) {
    GameObject* object = Node(rt, parent, name, position, size);
    auto* label = object->AddComponent<engine::UIText>();
    label->SetText(text);
    // Light type on the gyms' dark screens; labels on cards and buttons are given ink where those are built.
    style::Type(object, 36, style::kPanel);
    return label;
}

// What a click means is carried as data: two buttons of the same kind differ only in their
// parameter, as Resume (0) and Quit (3) do in BuildPause.
GameObject* Button(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                   UIButtonID kind, int parameter, Vec2 position, Vec2 size) {
    GameObject* object = Node(rt, parent, name, position, size);
    object->AddComponent<engine::UIImage>();
    object->AddComponent<engine::UIButton>();
    Label(rt, object, "Label", caption, {}, size);
    style::Button(object, style::kSun, 40);
    auto* generic = object->AddComponent<UIButtonBehaviour>();
    generic->buttonID = kind;
    generic->parameter = parameter;
    return object;
}

void BuildPause(Runtime& rt, GameObject* canvas, Vec2 buttonPosition, Vec2 screen) {
    style::Button(Button(rt, canvas, "PauseButton", "II", UIButtonID::PAUSE_BUTTON, 0, buttonPosition, {96, 96}),
                  style::kSun, 44);
    GameObject* pause = Node(rt, canvas, "PauseWindow", {}, screen);
    GameObject* window = Node(rt, pause, "Window", {}, {560, 480});
    style::Paint(window, style::kPanel);
    style::Type(&Label(rt, window, "Title", "PAUSE", {0, 160}, {480, 80})->gameObject(), 52,
                style::kInk);
    style::Button(Button(rt, window, "Resume", "Lanjut", UIButtonID::GAMEPARAM_SELECT, 0, {0, 20}), style::kLeaf, 40,
                  style::kPanel);
    style::Button(Button(rt, window, "Quit", "Keluar", UIButtonID::GAMEPARAM_SELECT, 3, {0, -120}), style::kBerry, 40,
                  style::kPanel);
    window->SetActive(false);
    // The behaviour sits on the outer node, which stays active, and switches the inner window. On
    // the window itself it would be hidden along with it and could not bring it back.
    pause->AddComponent<PauseWindowBehaviour>()->window = window;
}

ResultPanelBehaviour* BuildResultWindow(Runtime& rt, GameObject* canvas) {
    GameObject* root = Node(rt, canvas, "ResultWindow", {}, kPortrait);
    auto* result = root->AddComponent<ResultPanelBehaviour>();
    GameObject* panel = Node(rt, root, "Panel", {0, 60}, {640, 860});
    style::Paint(panel, style::kPanel);
    result->BGImage = panel;
    result->vexorImage = Node(rt, panel, "Portrait", {0, 220}, {360, 360})->AddComponent<engine::UIImage>();
    GameObject* stars = Node(rt, panel, "Stars", {0, -20}, {420, 120});
    for (int i = 0; i < 3; ++i) {
        // The stars stand at x -140, 0 and 140; at 110 wide they leave gaps of 30. They are stored
        // from left to right, so index 0 is the leftmost star.
        auto* star =
            Node(rt, stars, "Star" + std::to_string(i), {-140.0f + 140.0f * static_cast<float>(i), 0}, {110, 110})
                ->AddComponent<engine::UIImage>();
        star->SetSprite("STAR");
        result->starImages.push_back(star);
    }
    result->resultText = Label(rt, panel, "Result", "", {0, -120}, {560, 80});
    result->scoreText = Label(rt, panel, "Score", "", {0, -200}, {560, 60});
    result->levelText = Label(rt, panel, "Level", "", {-140, -280}, {260, 60});
    result->expText = Label(rt, panel, "Exp", "", {140, -280}, {260, 60});
    auto* slider = Node(rt, panel, "ExpSlider", {0, -350}, {520, 32})->AddComponent<engine::UISlider>();
    // Experience is shown in percent here, from 0 to 100, while the hill race's result bar runs
    // from 0 to 1.
    slider->SetRange(0, 100);
    result->expSlider = slider;
    // Label types in kPanel, the very colour this panel is painted with, so without the ink these
    // texts could not be seen. The result line gets size 52, the other three 36.
    for (engine::UIText* text : {result->resultText, result->scoreText, result->levelText, result->expText})
        style::Type(&text->gameObject(), text == result->resultText ? 52 : 36, style::kInk);
    return result;
}

InfoTextPanel* BuildInfoTextPanel(Runtime& rt, GameObject* canvas, const std::string& name, Vec2 position) {
    GameObject* object = Node(rt, canvas, name, position, {600, 160});
    style::Paint(object, style::kPanel);
    auto* panel = object->AddComponent<InfoTextPanel>();
    panel->text = Label(rt, object, "Text", "", {}, {560, 140});
    style::Type(&panel->text->gameObject(), 44, style::kInk);
    object->SetActive(false);  // shown when it slides in
    return panel;
}

// Gives null when there is no game master yet or it has nothing under the key, so callers must be
// ready for a missing sound. The shared pointer keeps a found clip alive for as long as the caller
// holds it.
std::shared_ptr<const engine::AudioClip> LoadedClip(Runtime& rt, const std::string& key) {
    const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
    if (!asset) return nullptr;
    if (auto clip = asset->Share<engine::AudioClip>()) return clip;
    // The catalogue hands over a sound as its file; the mixer loads each file once.
    const auto* file = asset->As<engine::AudioFile>();
    auto* audio = rt.FindService<engine::Audio>();
    if (!file || !audio) {
        rt.log().Error("content error: the asset \"" + key + "\" is not a sound");
        return nullptr;
    }
    return audio->LoadClip(file->path).clip;
}

}  // namespace vexor::gym_ui
