#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/date_time.h"
#include "game/online/server_settings.h"

namespace engine {
class Runtime;
}

namespace vexor {

/// How a run of the game is set up: where its data lives, which server it talks to, the local clock at launch and
/// the random seed. Everything a session depends on from outside comes in here, so a run can be replayed.
struct GameRuntimeOptions {
    /// The app's private data folder (save file, prefs, cloud slots, download cache).
    std::filesystem::path dataFolder;
    /// Read-only content shipped with the build.
    std::filesystem::path packagedFolder;
    /// Where the content catalogue is read from: a built content folder, or the HTTP(S) base address of a server
    /// that serves one. Empty: the "content" folder of `packagedFolder`, where a build packs the output of
    /// `vexor content build`. Downloads are cached under `dataFolder`.
    std::string content;
    ServerSettings server = ServerSettings::Builtin();
    /// The game services' account of this device, and the secret its ID tokens are signed with (shared with the
    /// server). An empty secret issues no tokens.
    std::string accountId = "player-1";
    std::string accountEmail = "player@example.com";
    std::string accountName = "Pemain";
    std::string tokenSecret;
    /// The local clock at launch; unset: the machine's.
    std::optional<engine::DateTime> now;
    std::uint64_t seed = 1;
    /// The sound set-up (`clips.json` and its clips); empty: the "audio" folder of `packagedFolder`. The mixer runs
    /// on the null back end unless `audioDevice` asks for the SDL2 device (a desktop run).
    std::filesystem::path audioFolder;
    bool audioDevice = false;
    /// The camera of the scan scenes: a camera device (V4L2 number), or a picture or video file shown as the
    /// camera. Neither: no camera, and the scan scenes open on a dark camera with a log line.
    int cameraDevice = -1;
    std::filesystem::path cameraFile;
    /// The fun zone's front camera, the same way: a device number or a picture or video file; neither: none, and
    /// the fun zone opens on a dark camera without a mask.
    int frontCameraDevice = -1;
    std::filesystem::path frontCameraFile;
};

/// Adds the services of the engine modules the game uses to a fresh runtime (data folders, calendar, prefs, device,
/// random, game services, HTTP, the server API, tweens, input, audio, the renderer on the null back end, the start-up
/// settings, the asset catalogue reading `content`), attaches the runtime's log to the bus, and registers the
/// display-model templates and every scene of the game with its build index.
void InstallGameRuntime(engine::Runtime& runtime, const GameRuntimeOptions& options);

/// Detaches the bus from the runtime's log; call before the runtime goes.
void UninstallGameRuntime(engine::Runtime& runtime);

}  // namespace vexor
