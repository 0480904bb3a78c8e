#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vexor::app {

struct PlayOptions {
    /// The promoter's server; empty: the built-in reference server.
    std::string server;
    /// A built catalogue folder or an http(s) base address; empty: this checkout's content.
    std::string content;
    /// The data folder; empty: the player's own folder (`$XDG_DATA_HOME/vexor-nebula/play`), so progress stays.
    std::string dataDir;
    /// The camera of the scan scenes: a device number, or a picture or video file.
    int camera = -1;
    std::string cameraFile;
    /// The fun zone's front camera: a device, or a picture or video file.
    int frontCamera = -1;
    std::string frontCameraFile;
    /// "WxH": the window's size (the game is drawn letterboxed into it).
    std::string windowed = "1280x720";
    bool fullscreen = false;
    /// The local clock at launch, "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"; empty: the machine's.
    std::string now;
    std::uint64_t seed = 1;
    /// Screenshots taken after these seconds of game time, into the matching `outs`. With any, the run steps
    /// a fixed 1/60 s per frame (silent; the game clock stands still while network or content work is under
    /// way) and ends after the last one.
    std::vector<double> screenshotAfter;
    std::vector<std::string> outs;
    /// Clicks made after some seconds of game time: "SECONDS:X,Y" in window pixels from the top left.
    std::vector<std::string> clicks;
    /// Text typed after some seconds of game time: "SECONDS:TEXT".
    std::vector<std::string> typed;
    /// The content sources of this build.
    std::string contentSource;
};

/// Registers `vexor play` and its options on `app`; the command sets `exitCode` when it runs.
CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& options, int& exitCode);

/// Opens the game in a window and plays it until the window closes (or the last screenshot is taken); answers
/// the process exit code.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vexor::app
