#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "engine/platform/time_span.h"

namespace engine {
class Runtime;
}

namespace vexor {

/// What a run configures in the start-up scene: the play-time guard's times and where the music comes from. A run
/// that wants other values adds this as a runtime service before the scene loads; without it the defaults hold.
/// (The app's version is a setting of the server connection, which the game master reads.)
struct StartUpSceneSettings {
    /// The play-time guard: night warnings from 22:00, the good night (the app stops) at 23:00, open from 06:00.
    std::array<engine::TimeSpan, 6> warningTimes{
        engine::TimeSpan(22, 0, 0),  engine::TimeSpan(22, 30, 0), engine::TimeSpan(22, 40, 0),
        engine::TimeSpan(22, 50, 0), engine::TimeSpan(22, 55, 0), engine::TimeSpan(23, 0, 0),
    };
    engine::TimeSpan openingTime{6, 0, 0};
    float reminderSeconds = 3600.0f;
    bool guardBypass = false;
    /// The folder of the sound set-up (`clips.json` and its clips). Empty, or a runtime without `engine::Audio`:
    /// the run has no music controller.
    std::filesystem::path audioFolder;
};

/// "StartUp_Scene": the run's persistent "GameMaster" object (play-time guard, save manager, game master and, with
/// audio, the music controller with its "Music" and "Click" sources), the scene's information window, a title and
/// the "StartUpManager". The guard is the first observer of window answers of the whole run.
void BuildStartUpScene(engine::Runtime& runtime);

}  // namespace vexor
