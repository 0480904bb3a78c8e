/*
 * Runs the promoter's server in the foreground, from checking the options to a stop by signal.
 * Options, settings and the kind of database are settled first, so mistakes there end the run
 * before a server exists. The stop signals are then blocked, the server is built and started, and
 * this thread waits for one of them. That order matters, because a new thread inherits the signal
 * mask of the thread that starts it.
 */
#include "apps/vexor/server_command.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "server/promoter_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "server/store_database.h"

namespace vexor::app {
namespace {

/// Blocks SIGINT and SIGTERM in this thread and in every thread it starts from now on, so that only `WaitForStop`
/// takes them; the old mask comes back on destruction.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        // `sigtimedwait` needs the signals blocked: otherwise their default action would end the
        // process before the server could be stopped.
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

    /// The signal that asked to stop.
    int WaitForStop() const {
        while (true) {
            const timespec wait{0, 250'000'000};
            // A timeout after 250 ms or an interruption returns -1, and the loop waits again.
            const int signal = sigtimedwait(&set_, nullptr, &wait);
            if (signal > 0) return signal;
        }
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
};

}  // namespace

int RunServer(const ServerCommandOptions& options, std::ostream& out, std::ostream& err) {
    auto fail = [&](const std::string& reason) {
        err << "vexor server: " << reason << std::endl;
        return 1;
    };
    // True when exactly one of the two is given; both or neither passes.
    if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
        err << "vexor server: --tls-cert and --tls-key go together" << std::endl;
        return 2;
    }
    std::optional<std::filesystem::path> settingsFile;
    if (!options.settings.empty()) settingsFile = options.settings;
    server::SettingsLoad load = server::LoadServerSettings(settingsFile, options.defaultGameData);
    if (!load.settings) return fail("--settings: " + load.error);
    for (const std::string& note : load.notes)
        err << "vexor server: " << note << std::endl;

    server::ServerOptions serverOptions;
    serverOptions.settings = std::move(*load.settings);
    if (server::IsPostgresLocation(options.database)) {
        serverOptions.databaseUrl = options.database;
    } else {
        serverOptions.databaseFile = options.database;
        // This overload reports through `ec` instead of throwing, and a path that does not exist
        // yet passes.
        if (std::error_code ec; std::filesystem::is_directory(options.database, ec))
            return fail("--db " + options.database + " is a folder, not a database file");
    }
    if (!options.content.empty()) serverOptions.contentFolder = options.content;
    if (!options.tlsCertificate.empty()) serverOptions.tls = server::TlsFiles{options.tlsCertificate, options.tlsKey};

    const StopSignals signals;
    const server::MachineServerClock clock;
    // Optional, so that it can be built inside the `try` yet live on after it. Declared after the
    // clock, it is destroyed before it.
    std::optional<server::PromoterServer> promoter;
    try {
        // One write per line: the server logs every request, one line at a time.
        promoter.emplace(std::move(serverOptions), clock, [&err](std::string_view line) {
            std::string text;
            text.reserve(line.size() + 1);
            text.append(line).push_back('\n');
            err.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
        });
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    std::string error;
    if (!promoter->Start(options.port, &error)) return fail(error);
    // Printed only after a successful start and flushed at once, so a process reading the output
    // can wait for this line.
    out << "listening on " << promoter->BaseAddress() << std::endl;

    const int signal = signals.WaitForStop();
    promoter->Stop();
    err << "vexor server: stopped on " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << std::endl;
    return 0;
}

}  // namespace vexor::app
