#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vexor::app {

/// Where `vexor ar track` takes its frames: picture files (one frame each), a video file or a camera device.
struct ArSourceOptions {
    std::vector<std::string> images;
    std::string video;
    int camera = -1;
};

struct ArTrackOptions {
    std::string targets;
    ArSourceOptions source;
    bool json = false;
};

/// `vexor ar targets build --out DB PICTURE...`: one target per picture, named after the file's stem.
int RunArTargetsBuild(const std::string& out, const std::vector<std::string>& pictures, std::ostream& log,
                      std::ostream& err);

/// `vexor ar track`: one line per frame (found or lost, the target's name, its corners top-left, top-right,
/// bottom-right, bottom-left in frame pixels, and its pose as 16 column-major numbers). Errors are one line on `err`
/// and exit code 1.
int RunArTrack(const ArTrackOptions& options, std::ostream& out, std::ostream& err);

struct ArFaceOptions {
    ArSourceOptions source;
    bool json = false;
};

/// `vexor ar face`: one line per frame (face found or not, the 30 landmarks in frame pixels and the head transform
/// as 16 column-major numbers, for a camera of focal length the frame's width centred on the frame).
int RunArFace(const ArFaceOptions& options, std::ostream& out, std::ostream& err);

/// Adds `ar` with its subcommands to the `vexor` command; the chosen one stores its exit code in `exitCode`.
void AddArCommand(CLI::App& app, int& exitCode);

}  // namespace vexor::app
