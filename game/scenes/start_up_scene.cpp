#include "game/scenes/start_up_scene.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/audio_content.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/core/master_volume_controller.h"
#include "game/online/emak_emak_behaviour.h"
#include "game/online/start_up_manager.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/scene_style.h"

namespace vexor {

namespace {

/// The run's music and volume controller on the game master's object, from the sound set-up in `folder`.
void AddMusic(engine::Runtime& runtime, engine::GameObject* masterObject, GameMaster* master,
              const std::filesystem::path& folder) {
    auto* audio = runtime.FindService<engine::Audio>();
    if (!audio || folder.empty()) return;
    engine::AudioMixer& mixer = audio->CreateMixer("GameMixer");
    auto content = LoadAudioContent(*audio, mixer, folder, runtime.log());
    if (!content) return;  // Logged: the run goes on without music.
    auto* music = runtime.CreateGameObject("Music", masterObject)->AddComponent<engine::AudioSource>();
    music->SetLoop(true);
    music->SetVolume(0);
    music->SetOutputAudioMixerGroup(content->musicGroup);
    auto* click = runtime.CreateGameObject("Click", masterObject)->AddComponent<engine::AudioSource>();
    click->SetClip(content->click);
    click->SetOutputAudioMixerGroup(content->clickGroup);
    auto* controller = masterObject->AddComponent<MasterVolumeController>();
    controller->musicPlayer = music;
    controller->buttonFXPlayer = click;
    controller->masterAudioMixer = &mixer;
    controller->BGM = content->BGM;
    controller->defaultVolume = content->defaultVolume;
    master->musicFXController = controller;
}

}  // namespace

void BuildStartUpScene(engine::Runtime& runtime) {
    const StartUpSceneSettings defaults;
    const StartUpSceneSettings* found = runtime.FindService<StartUpSceneSettings>();
    const StartUpSceneSettings& settings = found ? *found : defaults;

    // A second load of the scene brings a copy of this object; the game master's single-instance rule removes it.
    engine::GameObject* masterObject = runtime.CreateGameObject("GameMaster");
    // The play-time guard comes first on the run's first object, so it is the first observer of window answers: it
    // hides the window on every answer, and a retry the game master starts on the same answer shows its own message
    // after that instead of having it hidden at once.
    auto* guard = masterObject->AddComponent<EmakEmakBehaviour>();
    auto* saves = masterObject->AddComponent<SaveDataManager>();
    auto* master = masterObject->AddComponent<GameMaster>();
    master->saveManager = saves;
    master->emakManager = guard;
    guard->warningTimeList = settings.warningTimes;
    guard->openServerTime = settings.openingTime;
    guard->reminderTimer = settings.reminderSeconds;
    guard->bypass = settings.guardBypass;
    // The copy a second load brings is removed at once: only the first object gets the music.
    if (!GameMaster::instance) AddMusic(runtime, masterObject, master, settings.audioFolder);

    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    style::FitScreen(canvas);
    style::Backdrop(runtime, canvas, style::kSky);
    engine::GameObject* title = runtime.CreateGameObject("Title", canvas);
    title->AddComponent<engine::UIText>()->SetText("Brivanta Vexor Nebula");
    style::Place(title, {0, 90}, {1100, 160});
    style::Type(title, 72, style::kSun);
    engine::GameObject* band = runtime.CreateGameObject("Band", canvas);
    style::Place(band, {0, -60}, {1280, 8});
    style::Paint(band, style::kSun);
    InformationWindowBehaviour* window = InformationWindowBehaviour::Build(runtime, nullptr);
    style::InformationWindow(&window->gameObject());

    runtime.CreateGameObject("StartUpManager")->AddComponent<StartUpManager>();
}

}  // namespace vexor
