/*
 * Plays the game in a window, either live or as a scripted run that saves screenshots.
 * AddPlayCommand binds the options, and its callback calls RunPlay, which checks them, sets up the
 * demo environment, installs the game on a runtime and drives a desktop front end through a frame
 * loop. Giving a screenshot time switches the whole run to simulated time, without sound or vsync.
 * After each frame a hook feeds in the clicks, typed text and screenshot requests that have come
 * due. Unusable options return 2, and failures while running return 1.
 */
#include "apps/vexor/play_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "apps/vexor/demo_environment.h"
#include "desktop/desktop_front_end.h"
#include "engine/assets/asset_catalogue.h"
#include "engine/core/clock.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/web/http_client.h"
#include "game/core/game_master.h"
#include "game/scenes/game_runtime.h"

namespace vexor::app {

namespace {

// Handed to the front end as its key guide; the first line carries rich-text tags for size and
// colour.
const std::vector<std::string> kKeyGuide = {
    "<size=+6><color=#FFD54A>Tombol</color></size>",
    "Mouse / sentuh: tekan, geser, lepas",
    "Panah atau WASD: gerak",
    "Spasi / J: serang    K: jurus    L: berubah",
    "Enter: OK    Esc: jeda / kembali",
    "F1: panduan ini    F3: waktu frame",
    "F11: layar penuh    F12: tangkapan layar",
};

// Reads "1280x720" as 1280 and 720. Each side must be a whole number with nothing left over, so
// "1280x720x2" fails on "720x2", and a capital X is not accepted. w and h may already be written
// when it returns false. The limits are repeated in RunPlay's error text and should change
// together with it.
bool ParseSize(const std::string& text, int& w, int& h) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars stops at the first character it cannot use, so the end pointer is compared to
    // make sure the whole text was read; a number too large for an int is reported through ec.
    auto number = [](std::string_view digits, int& value) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    const std::string_view all(text);
    if (!number(all.substr(0, x), w) || !number(all.substr(x + 1), h)) return false;
    return w >= 320 && h >= 200 && w <= 16384 && h <= 16384;
}

std::filesystem::path PlayerFolder() {
    const std::filesystem::path base =
        engine::DataFolders::DefaultPrivateFolder("vexor-nebula", std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // An empty base is passed on as empty so that RunPlay can refuse it. Appending "play" to it
    // would give a relative path, and the save would land in whatever folder the command was
    // started from.
    return base.empty() ? std::filesystem::path{} : base / "play";
}

// A click or a piece of typed text due at a game time. Both kinds share one type so that they can
// be sorted into a single queue; an empty text marks a click, which is why --type refuses empty
// text.
struct TimedInput {
    double seconds = 0;
    int x = 0, y = 0;
    std::string text;  ///< typed instead of a click when set
};

// Reads SECONDS:X,Y, so "2.5:640,360" gives 2.5 seconds, x 640 and y 360. Negative times and
// positions are refused.
bool ParseClick(const std::string& text, TimedInput& click) {
    const std::size_t colon = text.find(':');
    // The comma is looked for after the colon, so one inside the seconds is not taken as the
    // separator: in "2,5:10,20" the seconds are "2,5", which is not a whole number text and fails.
    // Without a colon the search starts at 0, and the next line refuses the text anyway.
    const std::size_t comma = text.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    const std::string_view all(text);
    // The value's type is left open because the seconds are a double and the positions are ints.
    auto whole = [](std::string_view digits, auto& value) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    };
    return whole(all.substr(0, colon), click.seconds) && click.seconds >= 0 &&
           whole(all.substr(colon + 1, comma - colon - 1), click.x) && whole(all.substr(comma + 1), click.y) &&
           click.x >= 0 && click.y >= 0;
}

}  // namespace

// The callback and the options keep references to options and exitCode, so both must outlive the
// parsing of app. RunPlay's result is stored in exitCode instead of being returned.
CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& options, int& exitCode) {
    CLI::App* play = app.add_subcommand("play", "Play the game in a window");
    play->add_option("--server", options.server, "The promoter's server; default: a built-in one on a free port");
    play->add_option("--content", options.content, "A built catalogue folder or http(s) address to download from");
    play->add_option("--data-dir", options.dataDir, "The data folder; default: your own, so progress stays");
    // The pointer is kept so that --camera-file can exclude it: a device and a file cannot be
    // given together. The front camera's pair below works the same way.
    auto* camera =
        play->add_option("--camera", options.camera, "The camera device of the scan scenes")->check(CLI::Range(0, 63));
    play->add_option("--camera-file", options.cameraFile, "A picture or video used as the camera")
        ->check(CLI::ExistingFile)
        ->excludes(camera);
    auto* frontCamera = play->add_option("--front-camera", options.frontCamera, "The camera device of the fun zone")
                            ->check(CLI::Range(0, 63));
    play->add_option("--front-camera-file", options.frontCameraFile, "A picture or video used as the front camera")
        ->check(CLI::ExistingFile)
        ->excludes(frontCamera);
    play->add_option("--windowed", options.windowed, "The window's size, WxH")->capture_default_str();
    play->add_flag("--fullscreen", options.fullscreen, "Start in full screen (F11 switches)");
    play->add_option("--now", options.now,
                     "The local clock at launch, \"yyyy-MM-dd HH:mm:ss\"; default: the machine's");
    play->add_option("--seed", options.seed, "The random seed")->capture_default_str();
    // Each use adds a time, and the times are matched with the --out files by position; RunPlay
    // checks that there are as many of one as of the other.
    play->add_option("--screenshot-after", options.screenshotAfter,
                     "Save a screenshot after this many seconds of game time (repeatable; steps fixed frames)")
        ->check(CLI::Range(0.0, 3600.0));
    play->add_option("--out", options.outs, "The PNG file of each --screenshot-after, in the same order");
    play->add_option("--click", options.clicks,
                     "Click at window pixel X,Y after SECONDS of game time, as SECONDS:X,Y (repeatable)");
    play->add_option("--type", options.typed, "Type TEXT after SECONDS of game time, as SECONDS:TEXT (repeatable)");
    play->callback([&options, &exitCode] { exitCode = RunPlay(options, std::cout, std::cerr); });
    return play;
}

// Options are checked before the environment is made, so a mistyped one starts no server and opens
// no window.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    int width = 0, height = 0;
    if (!ParseSize(options.windowed, width, height)) {
        err << "vexor play: --windowed must be WxH between 320x200 and 16384x16384, not \"" << options.windowed
            << "\"\n";
        return 2;
    }
    // Both lists are later indexed with the same number, so equal lengths are what keeps the
    // access to outs within bounds.
    if (options.screenshotAfter.size() != options.outs.size()) {
        err << "vexor play: give one --out FILE for each --screenshot-after SECONDS\n";
        return 2;
    }
    std::vector<TimedInput> clicks;
    for (const std::string& text : options.clicks) {
        TimedInput click;
        if (!ParseClick(text, click)) {
            err << "vexor play: --click must be SECONDS:X,Y, not \"" << text << "\"\n";
            return 2;
        }
        clicks.push_back(click);
    }
    for (const std::string& text : options.typed) {
        TimedInput typing;
        // Only the first colon separates, so the text may hold more: "3:10:30" types "10:30" at
        // second 3. Without a colon the seconds would be the whole text, and the test below
        // refuses it.
        const std::size_t colon = text.find(':');
        const std::string_view seconds = std::string_view(text).substr(0, colon);
        auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), typing.seconds);
        if (colon == std::string::npos || colon + 1 == text.size() || ec != std::errc() ||
            end != seconds.data() + seconds.size() || typing.seconds < 0) {
            err << "vexor play: --type must be SECONDS:TEXT, not \"" << text << "\"\n";
            return 2;
        }
        typing.text = text.substr(colon + 1);
        clicks.push_back(typing);
    }
    // The hook after each frame walks this list from the front and stops at the first entry not
    // yet due, so it has to be in time order. The sort is stable and clicks were added first, so a
    // click and a text given for the same second are queued in that order.
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const TimedInput& a, const TimedInput& b) { return a.seconds < b.seconds; });
    engine::DateTime now = engine::Calendar::MachineNow();
    if (!options.now.empty()) {
        auto parsed = engine::DateTime::Parse(options.now);
        if (!parsed) {
            err << "vexor play: --now must be \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-dd\", not \"" << options.now
                << "\"\n";
            return 2;
        }
        now = *parsed;
    }
    // Chooses between the two kinds of run: it decides the clock, the sound device, vsync and when
    // the loop ends.
    const bool screenshots = !options.screenshotAfter.empty();

    DemoEnvironmentOptions environmentOptions;
    environmentOptions.serverUrl = options.server;
    environmentOptions.content = options.content;
    environmentOptions.dataFolder = options.dataDir.empty() ? PlayerFolder() : std::filesystem::path(options.dataDir);
    if (environmentOptions.dataFolder.empty()) {
        err << "vexor play: no data folder: set HOME or give --data-dir\n";
        return 2;
    }
    environmentOptions.contentSource = options.contentSource;
    environmentOptions.now = now;
    // Declared before the runtime, so it is destroyed after it, and its data folder can still be
    // named in the last lines printed.
    DemoEnvironment environment(environmentOptions, out);
    if (!environment.ok()) {
        err << "vexor play: " << environment.error() << "\n";
        return 1;
    }
    GameRuntimeOptions game = environment.GameOptions(options.seed);
    // Validate answers with the problem, or an empty string when the address can be used.
    if (const std::string problem = game.server.Validate(); !problem.empty()) {
        err << "vexor play: the server address cannot be used: " << problem << "\n";
        return 2;
    }
    // A screenshot run is silent: it must not depend on a sound device.
    game.audioDevice = !screenshots;
    game.cameraDevice = options.camera;
    game.cameraFile = options.cameraFile;
    // Told only when a device or file was chosen; a negative device number counts as none. A file
    // is named in preference to a device.
    if (options.camera >= 0 || !options.cameraFile.empty())
        out << "camera of the scan scenes: "
            << (options.cameraFile.empty() ? "device " + std::to_string(options.camera) : options.cameraFile) << "\n";
    game.frontCameraDevice = options.frontCamera;
    game.frontCameraFile = options.frontCameraFile;
    if (options.frontCamera >= 0 || !options.frontCameraFile.empty())
        out << "front camera of the fun zone: "
            << (options.frontCameraFile.empty() ? "device " + std::to_string(options.frontCamera)
                                                : options.frontCameraFile)
            << "\n";

    const std::filesystem::path logPath = environment.dataFolder() / "game.log";
    // Opened for appending, so the log of earlier runs is kept. The stream and the error count are
    // declared outside the block below because the runtime's log sink refers to them for as long
    // as the runtime lives.
    std::ofstream gameLog(logPath, std::ios::app);
    int errors = 0;
    int exitCode = 0;
    {
        // Declared before the runtime that may be built on it, so it is destroyed later.
        engine::SteadyClock realClock;
        // A screenshot run steps simulated time on the runtime's own clock; a played run reads real time.
        std::unique_ptr<engine::Runtime> runtime =
            screenshots ? std::make_unique<engine::Runtime>() : std::make_unique<engine::Runtime>(realClock);
        runtime->log().SetEcho(false);
        runtime->log().AddSink([&gameLog, &errors](const engine::LogLine& line) {
            gameLog << "[" << engine::ToString(line.level) << "] " << line.text << "\n";
            if (line.level == engine::LogLevel::Error) ++errors;
        });
        // Undone by UninstallGameRuntime below. Nothing between the two returns early: a front end
        // that fails sets exitCode instead, so the uninstall is still reached. The inner block
        // makes sure the front end is gone before the game is uninstalled.
        InstallGameRuntime(*runtime, game);
        {
            desktop::FrontEndSettings settings;
            settings.title = "Vexor Nebula";
            settings.width = width;
            settings.height = height;
            settings.fullscreen = options.fullscreen;
            settings.vsync = !screenshots;
            settings.screenshotFolder = environment.dataFolder() / "screenshots";
            settings.keyGuide = kKeyGuide;
            desktop::DesktopFrontEnd frontEnd(*runtime, settings);
            if (!frontEnd.ok()) {
                err << "vexor play: " << frontEnd.error() << "\n";
                exitCode = 1;
            } else {
                // The game's instance is looked up on each call and not captured, as the first
                // scene is loaded only after this. A missing instance or asset gives null.
                frontEnd.renderer().SetTextureSource(
                    [](std::string_view key) -> std::shared_ptr<const engine::Texture> {
                        const engine::Asset* asset =
                            GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
                        return asset ? asset->Share<engine::Texture>() : nullptr;
                    });
                frontEnd.renderer().SetMeshSource([](std::string_view key) -> std::shared_ptr<const engine::MeshData> {
                    const engine::Asset* asset =
                        GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
                    return asset ? asset->Share<engine::MeshData>() : nullptr;
                });

                runtime->LoadScene("StartUp_Scene");
                // Screenshots in the order of their times.
                std::vector<std::size_t> order(options.screenshotAfter.size());
                // Sorts positions instead of the times themselves, so each time keeps its file.
                // Times 10 and 3 with files a.png and b.png give the order 1, 0: b.png is taken
                // first, at second 3.
                for (std::size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::stable_sort(order.begin(), order.end(), [&options](std::size_t a, std::size_t b) {
                    return options.screenshotAfter[a] < options.screenshotAfter[b];
                });
                std::size_t nextShot = 0;
                std::size_t nextClick = 0;
                // Screenshots requested but not yet reported as saved or failed.
                int pendingShots = 0;

                desktop::FrameLoopSettings loop;
                loop.simulated = screenshots;
                engine::Runtime& rt = *runtime;
                // A screenshot run's clock stands still while the network or the content catalogue has work
                // under way, so what a screenshot at a given game time shows does not depend on how fast the
                // server or the machine is. Work that never ends lets the clock go on after a while.
                std::optional<std::chrono::steady_clock::time_point> heldSince;
                // Returning true holds the clock for this round.
                loop.holdTime = [&rt, &heldSince] {
                    auto* http = rt.FindService<engine::HttpClient>();
                    auto* catalogue = rt.FindService<engine::AssetCatalogue>();
                    const bool network = http && http->PendingCount() > 0;
                    const bool content = catalogue && catalogue->HasPendingWork();
                    if (!network && !content) {
                        // The limit counts one unbroken stretch of work, so an idle moment starts
                        // it afresh. Requests that overlap without a gap count as one stretch.
                        heldSince.reset();
                        return false;
                    }
                    // Measured in real time, since the game's clock is the one being held. After
                    // 20 seconds heldSince is left set, so the clock keeps running until the work
                    // is done.
                    const auto now = std::chrono::steady_clock::now();
                    if (!heldSince) heldSince = now;
                    if (now - *heldSince > std::chrono::seconds(20)) return false;
                    // Waits briefly for something to happen instead of spinning. network and
                    // content are true only when their service was found, so the pointers are not
                    // null here.
                    if (network) http->WaitForActivity(std::chrono::milliseconds(5));
                    if (content) catalogue->WaitForActivity(std::chrono::milliseconds(5));
                    return true;
                };
                std::int64_t frames = 0;
                // Returns false to end the loop. A played run never ends this way. A screenshot
                // run ends with its last screenshot, so a click timed after that is not played.
                loop.afterFrame = [&](double seconds) {
                    ++frames;
                    // The built-in server's clock follows the game's.
                    if (frames % 60 == 0) environment.SetServerNow(rt.Service<engine::Calendar>().Now());
                    // The small tolerance lets a time reached by adding up frame steps count even
                    // when rounding leaves it just short: ten steps of 0.1 add up to slightly less
                    // than 1. The loop takes every input due, as several can fall in one frame.
                    while (nextClick < clicks.size() && seconds + 1e-9 >= clicks[nextClick].seconds) {
                        if (clicks[nextClick].text.empty()) {
                            frontEnd.QueueClick(clicks[nextClick].x, clicks[nextClick].y);
                        } else {
                            frontEnd.QueueText(clicks[nextClick].text);
                        }
                        ++nextClick;
                    }
                    while (nextShot < order.size() && seconds + 1e-9 >= options.screenshotAfter[order[nextShot]]) {
                        const std::string path = options.outs[order[nextShot]];
                        // Counted before the request, so the count is right even if the callback
                        // comes at once.
                        ++pendingShots;
                        frontEnd.RequestScreenshot(
                            path, [&out, &err, &exitCode, &pendingShots, path](bool ok, const std::string& why) {
                                --pendingShots;
                                if (ok) {
                                    out << "screenshot " << path << "\n";
                                } else {
                                    // A failed screenshot sets the exit code but does not stop the
                                    // run, so the remaining ones are still tried.
                                    err << "vexor play: " << why << "\n";
                                    exitCode = 1;
                                }
                            });
                        ++nextShot;
                    }
                    // The run ends once the last screenshot has been drawn and saved.
                    return !(screenshots && nextShot == order.size() && pendingShots == 0);
                };
                // The requested screenshot is saved by the frame after the request.
                desktop::RunFrameLoop(rt, frontEnd, loop);
                if (screenshots && pendingShots > 0) {
                    err << "vexor play: the window closed before every screenshot was taken\n";
                    exitCode = 1;
                }
            }
        }
        UninstallGameRuntime(*runtime);
    }
    // Errors logged by the game are told here but leave the exit code unchanged.
    if (errors > 0) err << "vexor play: the game logged " << errors << " error(s); see " << logPath.string() << "\n";
    out << "data folder: " << environment.dataFolder().string() << "\n";
    return exitCode;
}

}  // namespace vexor::app
