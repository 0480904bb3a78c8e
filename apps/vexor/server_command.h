#pragma once

#include <ostream>
#include <string>

namespace vexor::app {

struct ServerCommandOptions {
    int port = 0;
    std::string database;
    std::string tlsCertificate;
    std::string tlsKey;
    std::string settings;
    std::string content;
    /// The game data used when the settings name none: this checkout's, so only its characters are Kivets.
    std::string defaultGameData;
};

/// `vexor server`: the promoter's server on 127.0.0.1 until SIGINT or SIGTERM. Prints "listening on
/// http://127.0.0.1:PORT" (or https) on `out` once it answers; notes, one line per request and failures go to `err`.
/// Exit code 0 after a signal, 1 when it cannot start (one line on `err` says why), 2 for options that do not go
/// together.
int RunServer(const ServerCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vexor::app
