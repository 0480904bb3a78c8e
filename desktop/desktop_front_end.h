#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gl_renderer.h"

namespace engine {
class Runtime;
}

namespace desktop {

class InputFeed;

struct FrontEndSettings {
    /// The window title; the active scene's name is added to it.
    std::string title = "Game";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    RendererSettings renderer;
    /// Where F12 puts its screenshots (created when needed).
    std::filesystem::path screenshotFolder;
    /// The lines F1 shows over the game.
    std::vector<std::string> keyGuide;
};

/// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the runtime's renderer drawing into it
/// and the window's input fed to the runtime. While it lives, the runtime's `Renderer` has this front end's back
/// end (the null one is put back on destruction), so whoever steps the runtime (the frame loop, a journey) gets
/// every frame drawn and the window's events handed in at the end of each frame.
///
/// F1 shows the key guide, F3 the frame time, F11 switches full screen, F12 saves a screenshot; closing the
/// window asks to quit.
class DesktopFrontEnd {
public:
    DesktopFrontEnd(engine::Runtime& runtime, FrontEndSettings settings);
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    /// False when the window, the context or the renderer could not be made; `error()` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    GlRenderer& renderer();

    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    /// Saves the next frame drawn as a PNG at `path`; `done` is told whether it worked and why not.
    void RequestScreenshot(std::filesystem::path path, std::function<void(bool, const std::string&)> done = {});
    /// Frames drawn so far.
    std::int64_t framesDrawn() const { return frames_; }
    /// Milliseconds the last frame took, from one drawing to the next.
    double lastFrameMilliseconds() const { return frameMs_; }
    /// Whether a swap waits for the display (so the loop need not pace itself).
    bool vsyncActive() const { return vsync_; }

    /// Queues a left click (press and release) at a window point (pixels, top-left origin), as the mouse would
    /// make it: it goes the same way through the input feed as a real one.
    void QueueClick(int x, int y);
    /// Queues typed text, as the keyboard's text input would deliver it.
    void QueueText(const std::string& text);

    /// Draws `snapshot` and hands in the window's events (what the back end does each frame).
    void Present(const engine::DrawSnapshot& snapshot);

private:
    class Backend;
    /// The screen the game lays out for now: the settings' one, turned for a portrait scene.
    engine::Vec2 Reference() const;
    void PumpEvents();
    void BuildOverlay();
    void TakeScreenshot();

    engine::Runtime& runtime_;
    FrontEndSettings settings_;
    std::string error_;
    struct Window;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<InputFeed> input_;
    bool quit_ = false;
    bool showGuide_ = false;
    bool showFrameTime_ = false;
    bool vsync_ = false;
    std::int64_t frames_ = 0;
    double frameMs_ = 0;
    std::uint64_t lastTicks_ = 0;
    std::string shownTitle_;
    std::vector<engine::UIDraw> overlay_;
    struct Screenshot {
        std::filesystem::path path;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<Screenshot> screenshots_;
};

/// How the frame loop runs the game.
struct FrameLoopSettings {
    /// True: every frame advances the runtime by exactly `frameSeconds`, as fast as frames can be drawn (a
    /// replayable run for screenshots and tests); false: the runtime reads its own real-time clock and the loop
    /// keeps to `frameSeconds` per frame when the display does not pace it.
    bool simulated = false;
    double frameSeconds = 1.0 / 60.0;
    /// Asked before each simulated frame: true makes that frame step no game time, so a simulated run can wait
    /// for work outside the game (the network) without its clock running ahead.
    std::function<bool()> holdTime;
    /// Run after each frame with the seconds stepped so far (simulated) or since the start (real); false ends
    /// the loop.
    std::function<bool(double seconds)> afterFrame;
};

/// Steps `runtime` frame after frame until the window asks to quit or `afterFrame` says stop; answers the frames
/// run.
std::int64_t RunFrameLoop(engine::Runtime& runtime, DesktopFrontEnd& frontEnd, const FrameLoopSettings& settings);

}  // namespace desktop
