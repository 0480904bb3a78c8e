/*
 * Runs the whole demo: checks the options, builds an environment, plays the journey in a game
 * runtime and turns the outcome into an exit code. DemoEnvironment supplies the data folder and
 * the game's options, and JourneyRunner carries the success or failure of the played steps.
 * Teardown order matters: the runner goes first, then the game is uninstalled, the log closed and
 * the runtime destroyed, and only then may the data folder be removed.
 */
#include "apps/vexor/demo_command.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "apps/vexor/demo_environment.h"
#include "apps/vexor/demo_journey.h"
#include "engine/assets/content_source.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "game/online/server_settings.h"
#include "game/scenes/journey_runner.h"
#include "server/server_settings.h"

namespace vexor::app {
namespace {

// The exit code for options that cannot be used, kept apart from 1, which means the environment or
// the journey failed.
constexpr int kUsage = 2;

/// Why `content` (a built catalogue folder or file, or an http(s) base address) cannot be read, or empty.
std::string CheckContent(const std::string& content) {
    if (engine::IsHttpLocation(content)) {
        std::string url = content;
        // Trailing slashes are dropped from a copy before validation, so they alone do not decide
        // whether an address is accepted.
        while (!url.empty() && url.back() == '/')
            url.pop_back();
        const std::string bad = ValidateBaseUrl(url);
        return bad.empty() ? std::string() : "the content address cannot be used: " + bad;
    }
    // The error-code overloads do not throw, so a path that cannot be examined gets the same plain
    // message as one that does not exist.
    std::error_code ec;
    const std::filesystem::path path = content.starts_with("file://") ? content.substr(7) : content;
    // A ".json" extension means the path is the catalogue itself; any other path must be a folder
    // holding `catalogue.json`.
    if (path.extension() == ".json") {
        if (!std::filesystem::is_regular_file(path, ec)) return content + " is not a catalogue file";
        return {};
    }
    if (!std::filesystem::is_directory(path, ec)) return content + " is not a folder";
    if (!std::filesystem::is_regular_file(path / "catalogue.json", ec))
        return content + " holds no catalogue.json (build one with \"vexor content build --out " + content + "\")";
    return {};
}

}  // namespace

int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    // Every option is checked before anything is made: no folder, no content build, no server.
    auto usage = [&](const std::string& reason) {
        err << "vexor demo: " << reason << "\n";
        return kUsage;
    };
    engine::DateTime now;
    if (options.now.empty()) {
        // Without `--now` the game starts at nine in the morning of the machine's current day, so
        // runs on the same day start at the same game time.
        now = engine::Calendar::MachineNow().Date().AddHours(9);
    } else if (auto parsed = engine::DateTime::Parse(options.now)) {
        now = *parsed;
    } else {
        return usage("--now must be \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-dd\", not \"" + options.now + "\"");
    }
    if (options.userName.empty() || options.userName.size() > 64)
        return usage("--user-name must have 1 to 64 characters");
    std::string server = options.server;
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    // Tests the option as given, not the trimmed copy: a value of just "/" trims to nothing and
    // must still be validated, not taken for no server at all.
    if (!options.server.empty()) {
        if (const std::string bad = ValidateBaseUrl(server); !bad.empty())
            return usage("--server " + options.server + " cannot be used: " + bad);
    }
    if (!options.content.empty()) {
        if (const std::string bad = CheckContent(options.content); !bad.empty()) return usage("--content: " + bad);
    }
    std::string tokenSecret;
    std::string apiKey;
    if (!options.settings.empty()) {
        if (options.server.empty())
            return usage("--settings goes with --server (the built-in server makes its own secrets)");
        const server::SettingsLoad load = server::LoadServerSettings(std::filesystem::path(options.settings), {});
        if (!load.settings) return usage("--settings: " + load.error);
        // Only secrets the settings file really gave are passed on; otherwise the strings stay
        // empty.
        if (load.idTokenSecretGiven) tokenSecret = load.settings->idTokenSecret;
        if (load.apiKeyGiven) apiKey = load.settings->apiKey;
    }

    DemoEnvironmentOptions environmentOptions;
    environmentOptions.serverUrl = server;
    environmentOptions.content = options.content;
    environmentOptions.dataFolder = options.dataDir;
    environmentOptions.contentSource = options.contentSource;
    environmentOptions.now = now;
    environmentOptions.tokenSecret = tokenSecret;
    environmentOptions.apiKey = apiKey;
    environmentOptions.compete = options.compete;
    DemoEnvironment environment(environmentOptions, out);
    if (!environment.ok()) {
        environment.RemoveDataFolder();  // nothing was played in it
        err << "vexor demo: " << environment.error() << "\n";
        return 1;
    }

    const GameRuntimeOptions game = environment.GameOptions(options.seed);
    // This check comes after the environment is made because the server settings come from its
    // game options. The folder is removed again, as nothing has been played in it.
    if (const std::string problem = game.server.Validate(); !problem.empty()) {
        environment.RemoveDataFolder();
        err << "vexor demo: the server settings cannot be used: " << problem << "\n";
        return kUsage;
    }

    // The game's log goes to a file beside its data, so the transcript stays readable.
    const std::filesystem::path logFile = environment.dataFolder() / "game.log";
    // Declared before the runtime so that it outlives the log sink, which holds a reference to it.
    // Being optional, it can be closed early, and the sink then drops later lines. Append mode
    // keeps the log of earlier runs in a kept folder.
    std::optional<std::ofstream> gameLog(std::in_place, logFile, std::ios::app);
    // Starts as a failure and becomes 0 only when the runner is still ok after the journey.
    int exitCode = 1;
    std::string failure;
    {
        engine::Runtime runtime;
        runtime.log().SetEcho(false);
        runtime.log().AddSink([&gameLog](const engine::LogLine& line) {
            if (gameLog) *gameLog << "[" << engine::ToString(line.level) << "] " << line.text << "\n";
        });
        InstallGameRuntime(runtime, game);
        {
            JourneyRunner runner(runtime, out, options.frameSeconds, options.verbose);
            DemoJourneyOptions journey;
            journey.userName = options.userName;
            journey.enterCompetition = environment.entersCompetition();
            journey.scanCardId = kDemoCardId;
            // The later gyms, the boss battle and the hill race need a save prepared to open their maps or scan
            // the bosses: only in the demo's own temporary folder, so that a kept player's progress is never
            // changed by the preparation.
            journey.laterGyms = options.dataDir.empty();
            journey.prepareSaves = options.dataDir.empty();
            journey.finalBattle = true;
            journey.colosseum = true;
            const DemoJourneyResult result = PlayDemoJourney(runtime, runner, journey);
            if (runner.ok()) {
                out << "demo finished: " << result.summary << " after " << runner.elapsed() << " simulated seconds\n";
                exitCode = 0;
            } else {
                // Copied out because the runner is destroyed at the end of this block, while the
                // message is printed much later.
                failure = runner.failure();
            }
        }
        UninstallGameRuntime(runtime);
        // Closes the file while the runtime still exists, so lines logged during its destruction
        // are dropped and the folder can be removed afterwards.
        gameLog.reset();
    }
    // Flushed first so that the transcript comes before the error lines when both streams reach
    // the same terminal.
    out.flush();
    if (exitCode != 0) {
        // The folder stays for its log; the cause is the very last line.
        err << "vexor demo: the game's log is " << logFile.string() << "\n";
        err << "vexor demo: failed: " << failure << "\n";
        return exitCode;
    }
    // Reached only on success, so a temporary folder is removed once its log is no longer needed,
    // and a folder the user chose is kept.
    if (environment.isTemporary()) {
        environment.RemoveDataFolder();
    } else {
        out << "data folder kept: " << environment.dataFolder().string()
            << " (run again with the same --data-dir to play a returning player)\n";
    }
    return exitCode;
}

}  // namespace vexor::app
