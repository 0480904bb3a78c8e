#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vexor::app {

struct DemoOptions {
    /// The promoter's server ("http://127.0.0.1:8080"); empty: the built-in reference server.
    std::string server;
    /// With `server`: that server's settings file, whose ID-token secret (and API key) the game's services use.
    std::string settings;
    /// Enter the competition against a server whose secret is not known, and let it take or refuse the entry.
    bool compete = false;
    /// Object paths, every change of a shown text and loading percentages in the transcript too.
    bool verbose = false;
    /// A built catalogue folder or an http(s) base address; empty: see `DemoEnvironmentOptions::content`.
    std::string content;
    /// The data folder, kept; empty: a fresh temporary one, removed at the end (kept when the journey fails, for its
    /// log). A second run on the same folder plays a returning player.
    std::string dataDir;
    std::string userName = "Demo Pemain";
    /// The local clock at launch, "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"; empty: today at 09:00 of this machine,
    /// a morning session that the play-time guard lets run.
    std::string now;
    std::uint64_t seed = 1;
    double frameSeconds = 1.0 / 60.0;
    /// The content sources of this build.
    std::string contentSource;
};

/// Plays the demo session headless on simulated time and writes its transcript to `out`, reasons for a failure to
/// `err` (its last line names the cause); answers the process exit code: 0 when the journey reached its end, 1 when
/// it failed, 2 for options that cannot be used (checked before anything is made).
int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vexor::app
