#include "game/scenes/gym_scene_parts.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/result_panel_behaviour.h"
#include "game/core/game_master.h"
#include "game/gym/info_text_panel.h"
#include "game/gym/pause_window_behaviour.h"

namespace vexor::gym_ui {

using engine::GameObject;
using engine::Runtime;
using engine::Vec2;

GameObject* Node(Runtime& rt, GameObject* parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject* object = rt.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return object;
}

engine::UIText* Label(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Vec2 position,
                      Vec2 size) {
    auto* label = Node(rt, parent, name, position, size)->AddComponent<engine::UIText>();
    label->SetText(text);
    return label;
}

GameObject* Button(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                   UIButtonID kind, int parameter, Vec2 position, Vec2 size) {
    GameObject* object = Node(rt, parent, name, position, size);
    object->AddComponent<engine::UIImage>();
    object->AddComponent<engine::UIButton>();
    Label(rt, object, "Label", caption, {}, size);
    auto* generic = object->AddComponent<UIButtonBehaviour>();
    generic->buttonID = kind;
    generic->parameter = parameter;
    return object;
}

void BuildPause(Runtime& rt, GameObject* canvas, Vec2 buttonPosition, Vec2 screen) {
    Button(rt, canvas, "PauseButton", "II", UIButtonID::PAUSE_BUTTON, 0, buttonPosition, {96, 96});
    GameObject* pause = Node(rt, canvas, "PauseWindow", {}, screen);
    GameObject* window = Node(rt, pause, "Window", {}, {560, 480});
    window->AddComponent<engine::UIImage>();
    Label(rt, window, "Title", "PAUSE", {0, 160}, {480, 80});
    Button(rt, window, "Resume", "Lanjut", UIButtonID::GAMEPARAM_SELECT, 0, {0, 20});
    Button(rt, window, "Quit", "Keluar", UIButtonID::GAMEPARAM_SELECT, 3, {0, -120});
    window->SetActive(false);
    pause->AddComponent<PauseWindowBehaviour>()->window = window;
}

ResultPanelBehaviour* BuildResultWindow(Runtime& rt, GameObject* canvas) {
    GameObject* root = Node(rt, canvas, "ResultWindow", {}, kPortrait);
    auto* result = root->AddComponent<ResultPanelBehaviour>();
    GameObject* panel = Node(rt, root, "Panel", {0, 60}, {640, 860});
    panel->AddComponent<engine::UIImage>();
    result->BGImage = panel;
    result->vexorImage = Node(rt, panel, "Portrait", {0, 220}, {360, 360})->AddComponent<engine::UIImage>();
    GameObject* stars = Node(rt, panel, "Stars", {0, -20}, {420, 120});
    for (int i = 0; i < 3; ++i) {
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
    slider->SetRange(0, 100);
    result->expSlider = slider;
    return result;
}

InfoTextPanel* BuildInfoTextPanel(Runtime& rt, GameObject* canvas, const std::string& name, Vec2 position) {
    GameObject* object = Node(rt, canvas, name, position, {600, 160});
    object->AddComponent<engine::UIImage>();
    auto* panel = object->AddComponent<InfoTextPanel>();
    panel->text = Label(rt, object, "Text", "", {}, {560, 140});
    object->SetActive(false);  // shown when it slides in
    return panel;
}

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
