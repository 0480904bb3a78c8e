/*
 * Assembles the pump-up scene in code: a camera pose, a canvas, a manager object and the widgets
 * the manager works with. The manager is the hub, receiving its thresholds, shake settings, audio
 * sources, clips and widget pointers as plain field assignments while the objects are created. The
 * result panel follows the same pattern on a smaller scale, with its own behaviour holding
 * pointers to the portrait, stars, texts and slider. Shared helpers supply the pause controls, the
 * scene closure and the information window.
 */
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/information_window_behaviour.h"
#include "game/gym/pump_up_result_panel_behaviour.h"
#include "game/gym/vexor_pump_up_manager.h"
#include "game/gym/vexor_pump_up_ui_controller.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/gym_scenes.h"

namespace vexor {

namespace {
/// The pump-up's settings: lifts at 2 g, the robot lowers the weights after half a second still. A lift takes a
/// second, so a phase held throughout scores about five points and the three phases about fifteen.
constexpr int kOneStar = 3;
// The limits must keep rising. At about five points a phase, one phase held throughout passes 3,
// two make about ten and pass 7, and three make about fifteen and pass 11.
constexpr int kTwoStar = 7;
constexpr int kThreeStar = 11;
constexpr float kShakeThreshold = 2.0f;
constexpr float kMinShakeInterval = 0.5f;

// Builds the result panel and returns its behaviour, which the caller stores in the manager. The
// behaviour sits on the root while the visible content hangs from the "Panel" child, so the
// content can be switched off without deactivating the object that carries the behaviour.
PumpUpResultPanelBehaviour* BuildResultPanel(engine::Runtime& rt, engine::GameObject* canvas) {
    using gym_ui::Label;
    using gym_ui::Node;
    engine::GameObject* root = Node(rt, canvas, "ResultPanel", {}, gym_ui::kLandscape);
    auto* result = root->AddComponent<PumpUpResultPanelBehaviour>();
    engine::GameObject* panel = Node(rt, root, "Panel", {0, 0}, {1000, 600});
    panel->AddComponent<engine::UIImage>();
    result->resultPanel = panel;
    result->bossVexorPic = Node(rt, panel, "Portrait", {-300, 40}, {360, 360})->AddComponent<engine::UIImage>();
    engine::GameObject* stars = Node(rt, panel, "Stars", {200, 180}, {420, 120});
    // The index sets both place and order: the stars land at x = -140, 0 and 140, so bossStars[0]
    // is the leftmost.
    for (int i = 0; i < 3; ++i) {
        auto* star =
            Node(rt, stars, "Star" + std::to_string(i), {-140.0f + 140.0f * static_cast<float>(i), 0}, {110, 110})
                ->AddComponent<engine::UIImage>();
        star->SetSprite("STAR");
        result->bossStars.push_back(star);
    }
    result->bossResultText = Label(rt, panel, "Result", "", {200, 70}, {500, 80});
    result->bossScoreText = Label(rt, panel, "Score", "", {200, 0}, {500, 60});
    result->bossLvText = Label(rt, panel, "Level", "", {80, -80}, {240, 60});
    result->bossExpText = Label(rt, panel, "Exp", "", {320, -80}, {240, 60});
    auto* slider = Node(rt, panel, "ExpSlider", {200, -150}, {480, 32})->AddComponent<engine::UISlider>();
    // Values given to this slider are on a scale of 0 to 100, not 0 to 1.
    slider->SetRange(0, 100);
    result->bossExpSlider = slider;
    return result;
}
}  // namespace

// Everything is created inside one callback, which hands the canvas back to Build. The manager
// comes before the widgets because each is stored in one of its fields as soon as it exists.
void BuildPumpUpScene(engine::Runtime& runtime) {
    using gym_ui::Button;
    using gym_ui::Label;
    using gym_ui::Node;
    runtime.Build([&] {
        gym_ui::PoseCamera(runtime);
        engine::GameObject* canvas = gym_ui::Canvas(runtime, gym_ui::kLandscape);

        engine::GameObject* managerObject = runtime.CreateGameObject("VexorPumpUpManager");
        auto* manager = managerObject->AddComponent<VexorPumpUpManager>();
        manager->oneStarPointTreshold = kOneStar;
        manager->twoStarPointTreshold = kTwoStar;
        manager->threeStarPointTreshold = kThreeStar;
        manager->ShakeDetectionThreshold = kShakeThreshold;
        manager->MinShakeInterval = kMinShakeInterval;
        manager->VexorContainer = runtime.CreateGameObject("VexorContainer");
        // Effects and cheers get separate sources, so one can be played or stopped without
        // touching the other. Both are children of the manager's object, whereas the container
        // above is created without a parent.
        manager->SFXPlayer = runtime.CreateGameObject("SFX", managerObject)->AddComponent<engine::AudioSource>();
        manager->CheerPlayer = runtime.CreateGameObject("Cheer", managerObject)->AddComponent<engine::AudioSource>();
        // The order fixes each clip's index: 0 tick, 1 end, 2 cheer, 3 jingle. Inserting a clip
        // anywhere but at the end shifts those after it.
        manager->SFXClips = {gym_ui::LoadedClip(runtime, "gym_tick"), gym_ui::LoadedClip(runtime, "gym_end"),
                             gym_ui::LoadedClip(runtime, "gym_cheer"), gym_ui::LoadedClip(runtime, "gym_jingle")};

        manager->upperBarInGame = Node(runtime, canvas, "UpperBar", {0, 320}, {1280, 80});
        // The bar starts hidden, and the manager's pointer keeps it reachable while it is
        // inactive.
        manager->upperBarInGame->SetActive(false);
        manager->infoText = Label(runtime, canvas, "Info", "", {0, 220}, {800, 100});
        manager->countdownTextRight = Label(runtime, canvas, "CounterRight", "", {380, 60}, {160, 120});
        manager->countdownTextLeft = Label(runtime, canvas, "CounterLeft", "", {-380, 60}, {160, 120});
        manager->debug1 = Label(runtime, canvas, "Debug1", "", {-520, -320}, {240, 40});
        manager->debug2 = Label(runtime, canvas, "Debug2", "", {-280, -320}, {240, 40});
        engine::GameObject* arms = Node(runtime, canvas, "ArmIndicator", {0, -240}, {300, 120});
        arms->AddComponent<engine::UIImage>()->SetSprite("ARM_INDICATOR");
        // The controller shares its object with the arm image. Unlike the neighbouring widgets,
        // this object is not stored in a manager field here.
        arms->AddComponent<VexorPumpUpUIController>();
        // Despite its name, this field holds the group around the button, so showing or hiding it
        // takes the button along.
        manager->endButton = Node(runtime, canvas, "EndGroup", {0, -300}, {1280, 120});
        Button(runtime, manager->endButton, "End", "SELESAI", UIButtonID::GAMEPARAM_SELECT, 0, {});
        manager->resultPanel = BuildResultPanel(runtime, canvas);
        gym_ui::BuildPause(runtime, canvas, {580, 320}, gym_ui::kLandscape);
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
