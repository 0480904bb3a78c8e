#include "apps/vexor/demo_command.h"

#include <filesystem>
#include <fstream>

#include "apps/vexor/demo_environment.h"
#include "apps/vexor/demo_journey.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {

int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    engine::DateTime now;
    if (options.now.empty()) {
        now = engine::Calendar::MachineNow().Date().AddHours(9);
    } else if (auto parsed = engine::DateTime::Parse(options.now)) {
        now = *parsed;
    } else {
        err << "vexor demo: --now must be \"yyyy-MM-dd HH:mm:ss\" or \"yyyy-MM-dd\", not \"" << options.now << "\"\n";
        return 2;
    }
    if (options.userName.empty() || options.userName.size() > 64) {
        err << "vexor demo: --user-name must have 1 to 64 characters\n";
        return 2;
    }

    DemoEnvironmentOptions environmentOptions;
    environmentOptions.serverUrl = options.server;
    environmentOptions.content = options.content;
    environmentOptions.dataFolder = options.dataDir;
    environmentOptions.contentSource = options.contentSource;
    environmentOptions.now = now;
    DemoEnvironment environment(environmentOptions, out);
    if (!environment.ok()) {
        err << "vexor demo: " << environment.error() << "\n";
        return 1;
    }

    const GameRuntimeOptions game = environment.GameOptions(options.seed);
    if (const std::string problem = game.server.Validate(); !problem.empty()) {
        err << "vexor demo: the server address cannot be used: " << problem << "\n";
        return 2;
    }

    // The game's log goes to a file beside its data, so the transcript stays readable.
    std::ofstream gameLog(environment.dataFolder() / "game.log", std::ios::app);
    int exitCode = 1;
    {
        engine::Runtime runtime;
        runtime.log().SetEcho(false);
        runtime.log().AddSink([&gameLog](const engine::LogLine& line) {
            gameLog << "[" << engine::ToString(line.level) << "] " << line.text << "\n";
        });
        InstallGameRuntime(runtime, game);
        {
            JourneyRunner runner(runtime, out, options.frameSeconds);
            DemoJourneyOptions journey;
            journey.userName = options.userName;
            journey.enterCompetition = !environment.tokenSecret().empty();
            journey.onClockMoved = [&environment](engine::DateTime t) { environment.SetServerNow(t); };
            const DemoJourneyResult result = PlayDemoJourney(runtime, runner, journey);
            if (runner.ok()) {
                out << "demo finished: " << result.summary << " after " << runner.elapsed()
                    << " simulated seconds\n";
                exitCode = 0;
            } else {
                err << "vexor demo: the journey stopped: " << runner.failure() << "\n";
                err << "vexor demo: the game's log is " << (environment.dataFolder() / "game.log").string() << "\n";
            }
        }
        UninstallGameRuntime(runtime);
    }
    out << "data folder kept: " << environment.dataFolder().string()
        << " (run again with --data-dir to play a returning player)\n";
    return exitCode;
}

}  // namespace vexor::app
