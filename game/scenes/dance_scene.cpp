#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "game/core/information_window_behaviour.h"
#include "game/gym/vexor_dance_manager.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/gym_scenes.h"

namespace vexor {

namespace {
/// The dance's settings: three dances a play, shakes of at least 2 g, the robot idles after half a second still.
/// Every frame of a shake counts: a song has 12 beats, and a tenth of a second of shaking on each beat at 60 frames
/// a second makes 72, so three stars ask for most beats of the last dance.
constexpr int kDanceCount = 3;
constexpr int kOneStar = 20;
constexpr int kTwoStar = 40;
constexpr int kThreeStar = 60;
constexpr float kShakeThreshold = 2.0f;
constexpr float kMinShakeInterval = 0.5f;
}  // namespace

void BuildDanceScene(engine::Runtime& runtime) {
    using gym_ui::Button;
    using gym_ui::Label;
    using gym_ui::Node;
    runtime.Build([&] {
        gym_ui::PoseCamera(runtime);
        engine::GameObject* canvas = gym_ui::Canvas(runtime, gym_ui::kPortrait);

        engine::GameObject* managerObject = runtime.CreateGameObject("VexorDanceManager");
        auto* manager = managerObject->AddComponent<VexorDanceManager>();
        manager->danceCount = kDanceCount;
        manager->oneStarPointTreshold = kOneStar;
        manager->twoStarPointTreshold = kTwoStar;
        manager->threeStarPointTreshold = kThreeStar;
        manager->ShakeDetectionThreshold = kShakeThreshold;
        manager->MinShakeInterval = kMinShakeInterval;
        manager->vexorContainer = runtime.CreateGameObject("VexorContainer");
        manager->danceSongPlayer =
            runtime.CreateGameObject("DanceSong", managerObject)->AddComponent<engine::AudioSource>();
        manager->SFXPlayer = runtime.CreateGameObject("SFX", managerObject)->AddComponent<engine::AudioSource>();
        for (int i = 0; i < 5; ++i)
            manager->danceSongs.push_back(gym_ui::LoadedClip(runtime, "dance_song_" + std::to_string(i)));
        manager->SFXClips = {gym_ui::LoadedClip(runtime, "gym_cheer"), gym_ui::LoadedClip(runtime, "gym_jingle")};

        manager->tutorialText = Label(runtime, canvas, "Tutorial", "", {0, 480}, {660, 120});
        manager->countdownText = gym_ui::BuildInfoTextPanel(runtime, canvas, "Countdown", {0, 260});
        manager->startButton = Node(runtime, canvas, "StartGroup", {0, -460}, {720, 200});
        Button(runtime, manager->startButton, "Start", "MULAI", UIButtonID::GAMESTATE_CHANGE, 1, {});
        manager->ingameButton = Node(runtime, canvas, "IngameGroup", {0, -460}, {720, 200});
        Button(runtime, manager->ingameButton, "Dance", "AYO DANCE!", UIButtonID::GAMESTATE_CHANGE, 3, {});
        manager->endButton = Node(runtime, canvas, "EndGroup", {0, -540}, {720, 160});
        Button(runtime, manager->endButton, "End", "SELESAI", UIButtonID::GAMEPARAM_SELECT, 0, {});
        for (engine::GameObject* group : {manager->startButton, manager->ingameButton, manager->endButton})
            group->SetActive(false);
        manager->resultPanel = gym_ui::BuildResultWindow(runtime, canvas);
        gym_ui::BuildPause(runtime, canvas, {300, 580}, gym_ui::kPortrait);
        // Closed as the scene opens; the controller opens it once the robot stands ready.
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
