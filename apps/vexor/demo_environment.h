#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "apps/vexor/demo_camera.h"
#include "engine/platform/date_time.h"
#include "game/scenes/game_runtime.h"

namespace vexor::app {

/// Where a demo session runs and what it talks to.
struct DemoEnvironmentOptions {
    /// The promoter's server; empty: a reference server started in this process on a free loopback port.
    std::string serverUrl;
    /// The content the game downloads: a built catalogue folder or an http(s) base address. Empty: the built-in
    /// server's "/content/" when that server runs, else the content of this build, built into the data folder.
    std::string content;
    /// The game's private data folder; empty: a fresh folder under the system's temporary folder.
    std::filesystem::path dataFolder;
    /// The content sources of this build (the folder holding catalogue.json).
    std::filesystem::path contentSource;
    /// The local clock at launch, shared by the game and the built-in server.
    engine::DateTime now;
    /// With `serverUrl`: the secret that server checks ID tokens with and the API key it takes progress reports
    /// with, from its settings; empty: unknown (the build's key is sent).
    std::string tokenSecret;
    std::string apiKey;
    /// Enter the competition even when `tokenSecret` is unknown: the game's tokens are then signed with a secret of
    /// this run, and the server takes or refuses the entry.
    bool compete = false;
    /// The Kivet card the camera shows (a character id of the game data).
    std::string cameraCardId = kDemoCardId;
};

/// Everything outside the game that a session needs: the data folder, the built content and, unless another server
/// is named, the reference server with its own database inside the data folder (so a second run on the same folder
/// meets the same server records). The server's secrets are made for each run and shared with the game's services
/// only through `tokenSecret()` and the game's options; none of them is ever printed. What it prints on `log` is the
/// same for every run with the same options (no port, no temporary path), so transcripts compare byte for byte.
class DemoEnvironment {
public:
    /// Prepares everything; on failure `error()` holds the reason and nothing is running.
    DemoEnvironment(const DemoEnvironmentOptions& options, std::ostream& log);
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    /// The game's private folder inside the data folder (the server's records sit beside it).
    std::filesystem::path gameFolder() const { return dataFolder_ / "game"; }
    /// The server's base address ("http://127.0.0.1:PORT").
    const std::string& serverUrl() const { return serverUrl_; }
    /// Where the game's catalogue comes from: a folder path or an http(s) base address.
    const std::string& contentLocation() const { return contentLocation_; }
    /// The secret the built-in server checks ID tokens with; empty with another server.
    const std::string& tokenSecret() const { return tokenSecret_; }
    bool usesBuiltInServer() const { return builtIn_; }
    /// The journey enters the competition: the server can check this run's ID tokens, or was asked to decide.
    bool entersCompetition() const { return entersCompetition_; }
    /// The data folder was made for this run (no folder was given).
    bool isTemporary() const { return temporary_; }
    /// Stops the built-in server and removes a temporary data folder with everything in it.
    void RemoveDataFolder();
    /// The camera the scan scenes see: a video of the printed card of `kDemoCardId`, then the poster.
    const DemoCamera& camera() const { return camera_; }
    /// The game's set-up for this environment: its data and content, the server's address, the shared token
    /// secret, the clock at launch, the camera and the seed.
    GameRuntimeOptions GameOptions(std::uint64_t seed = 1) const;
    /// Moves the built-in server's local clock (the game's calendar runs on simulated time).
    void SetServerNow(engine::DateTime now);

private:
    struct Server;
    std::string error_;
    std::filesystem::path dataFolder_;
    std::string serverUrl_;
    std::string contentLocation_;
    std::string tokenSecret_;
    std::filesystem::path contentSource_;
    engine::DateTime now_;
    std::string apiKey_;
    bool builtIn_ = false;
    bool temporary_ = false;
    bool entersCompetition_ = false;
    std::unique_ptr<Server> server_;
    DemoCamera camera_;
};

}  // namespace vexor::app
