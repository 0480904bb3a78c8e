/*
 * Opens an SDL window with an OpenGL 3.3 context and plugs itself into the engine's renderer
 * service as its backend. From then on the engine drives it: each submitted snapshot reaches
 * Present, which handles waiting events, draws the scene with the overlay, serves screenshot
 * requests and swaps buffers. Clicks and text queued by code take the same event path as real
 * input. RunFrameLoop steps the runtime until the window, the game or a callback ends it, and
 * paces the frames when the display does not.
 */
#include "desktop/desktop_front_end.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "desktop/input_feed.h"
#include "desktop/png_writer.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"

namespace desktop {

// Owns what SDL and SDL_ttf gave out and releases it in reverse order of creation. The members are
// filled one by one during setup, so after a failure halfway only the parts that were really
// obtained are released.
struct DesktopFrontEnd::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdl = false;
    bool ttf = false;
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        if (sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

// Adapter that the engine's renderer service owns while the front end does the work. It holds a
// plain reference, so it must not be used after the front end is gone; the destructor below takes
// it out of the service for that reason.
class DesktopFrontEnd::Backend : public engine::RenderBackend {
public:
    explicit Backend(DesktopFrontEnd& owner) : owner_(owner) {}
    std::string_view Name() const override { return "opengl"; }
    bool WantsSnapshots() const override { return true; }
    void Submit(const engine::DrawSnapshot& snapshot) override { owner_.Present(snapshot); }

private:
    DesktopFrontEnd& owner_;
};

// Setup stops at the first step that fails and leaves the reason in error_ instead of throwing.
// The backend is installed last, so the engine never submits a snapshot to a half-built front end.
DesktopFrontEnd::DesktopFrontEnd(engine::Runtime& runtime, FrontEndSettings settings)
    : runtime_(runtime), settings_(std::move(settings)), window_(std::make_unique<Window>()) {
    // Touches come as finger events of their own; the mouse events SDL would make from them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error_ = std::string("cannot start the video system: ") + SDL_GetError();
        return;
    }
    window_->sdl = true;
    if (TTF_Init() != 0) {
        error_ = std::string("cannot start the font library: ") + TTF_GetError();
        return;
    }
    window_->ttf = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_->window = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings_.width, settings_.height, flags);
    if (!window_->window) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    window_->context = SDL_GL_CreateContext(window_->window);
    if (!window_->context) {
        error_ = std::string("cannot get OpenGL 3.3: ") + SDL_GetError();
        return;
    }
    // True only if vsync was asked for and the driver accepted it. Otherwise the frame loop has to
    // do the waiting itself.
    vsync_ = settings_.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!settings_.vsync) SDL_GL_SetSwapInterval(0);
    renderer_ = std::make_unique<GlRenderer>(settings_.renderer);
    if (!renderer_->ok()) {
        error_ = renderer_->error();
        return;
    }
    input_ = std::make_unique<InputFeed>(runtime_);
    SDL_StartTextInput();
    if (auto* renderer = runtime_.FindService<engine::Renderer>())
        renderer->SetBackend(std::make_unique<Backend>(*this));
    lastTicks_ = SDL_GetPerformanceCounter();
}

// The backend is detached first, so no snapshot can arrive while the rest is taken down. The name
// check leaves another backend in place if one has been set since. The window and its context go
// after this body, when window_ is destroyed.
DesktopFrontEnd::~DesktopFrontEnd() {
    if (auto* renderer = runtime_.FindService<engine::Renderer>()) {
        if (renderer->backend().Name() == "opengl") renderer->SetBackend(nullptr);
    }
    if (window_->window) SDL_StopTextInput();
    input_.reset();
    // The renderer's GL objects go while their context is still current.
    renderer_.reset();
}

GlRenderer& DesktopFrontEnd::renderer() {
    return *renderer_;
}

// Only queues the request. The picture is taken in a later part of Present, once a frame has been
// drawn, and done is called from there with the result.
void DesktopFrontEnd::RequestScreenshot(std::filesystem::path path,
                                        std::function<void(bool, const std::string&)> done) {
    screenshots_.push_back({std::move(path), std::move(done)});
}

// Puts a left press and release at a point in window units, top-left origin, into SDL's own queue.
// Both go through PumpEvents like a real click. Without a window it does nothing.
void DesktopFrontEnd::QueueClick(int x, int y) {
    if (!window_->window) return;
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(window_->window);
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void DesktopFrontEnd::QueueText(const std::string& text) {
    if (!window_->window) return;
    // Text events carry at most 31 bytes; longer text goes in pieces cut between code points.
    std::size_t at = 0;
    while (at < text.size()) {
        // Steps back while the byte after the cut is a UTF-8 continuation byte (10xxxxxx). With 16
        // two-byte characters, 32 bytes in all, the cut at 31 would split the last one, so it
        // moves to 30 and the remaining 2 bytes go in a second event.
        std::size_t end = std::min(text.size(), at + 31);
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(window_->window);
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end),
                  event.text.text);
        SDL_PushEvent(&event);
        at = end;
    }
}

// Swaps the sides only when the configured shape disagrees with the orientation: 1280x720 becomes
// 720x1280 for a portrait scene and stays as it is for a landscape one. Without a Screen service
// the scene counts as landscape.
engine::Vec2 DesktopFrontEnd::Reference() const {
    const engine::Vec2 r = settings_.renderer.reference;
    const auto* screen = runtime_.FindService<engine::Screen>();
    const bool portrait = screen && screen->orientation() == engine::ScreenOrientation::Portrait;
    // A portrait scene is the landscape screen held upright: the same sides, the other way round.
    return portrait == (r.x > r.y) ? engine::Vec2{r.y, r.x} : r;
}

void DesktopFrontEnd::PumpEvents() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_->window, &windowW, &windowH);
    // Events come in window units; the drawable may have more pixels on a high-density display.
    const CanvasFit fit(Reference(), windowW, windowH);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
            continue;
        }
        // The continue statements below belong to the event loop, so a handled shortcut never
        // reaches the game's input. Key repeats are left out here, or holding F11 would flip the
        // window back and forth.
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            switch (event.key.keysym.sym) {
                case SDLK_F1:
                    showGuide_ = !showGuide_;
                    continue;
                case SDLK_F3:
                    showFrameTime_ = !showFrameTime_;
                    continue;
                case SDLK_F11: {
                    const bool full = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(window_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    continue;
                }
                case SDLK_F12: {
                    char stamp[32];
                    const std::time_t now = std::time(nullptr);
                    std::tm local{};
                    localtime_r(&now, &local);
                    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
                    std::error_code ec;
                    std::filesystem::create_directories(settings_.screenshotFolder, ec);
                    // The frame number keeps two screenshots taken within the same second from
                    // sharing a name.
                    const std::filesystem::path file =
                        settings_.screenshotFolder /
                        ("screenshot-" + std::string(stamp) + "-" + std::to_string(frames_) + ".png");
                    RequestScreenshot(file, [this, file](bool ok, const std::string& why) {
                        if (ok) {
                            runtime_.log().Info("screenshot saved: " + file.string());
                        } else {
                            runtime_.log().Warning("screenshot not saved: " + why);
                        }
                    });
                    continue;
                }
                default:
                    break;
            }
        }
        input_->Handle(event, fit, windowW, windowH);
    }
}

// Rebuilds the overlay from nothing for every frame, in reference coordinates with y up, so it
// scales with the game's picture. Each panel is added before the text that belongs on it.
void DesktopFrontEnd::BuildOverlay() {
    overlay_.clear();
    const engine::Vec2 reference = Reference();
    auto panel = [this](engine::ScreenRect rect) {
        engine::UIDraw d;
        d.kind = engine::UIDraw::Kind::Rect;
        d.rect = rect;
        d.color = engine::Color{0, 0, 0, 0.7f};
        overlay_.push_back(std::move(d));
    };
    auto text = [this](engine::ScreenRect rect, std::string body, float size) {
        engine::UIDraw d;
        d.kind = engine::UIDraw::Kind::Text;
        d.rect = rect;
        d.text = std::move(body);
        d.fontSize = size;
        d.color = engine::Color::White();
        d.wrap = true;
        overlay_.push_back(std::move(d));
    };
    if (showFrameTime_) {
        char line[64];
        // frameMs_ is the time measured at the end of the previous Present: 20 ms shows as 50 fps.
        // Zero is shown as 0 fps instead of dividing by it.
        std::snprintf(line, sizeof line, "%.1f ms  %.0f fps", frameMs_, frameMs_ > 0 ? 1000.0 / frameMs_ : 0.0);
        // Top right corner: on a 1280x720 reference the box runs from 1050 to 1270 across and from
        // 680 to 712 up.
        const engine::ScreenRect box{{reference.x - 230, reference.y - 40}, {220, 32}};
        panel(box);
        text({{box.min.x + 10, box.min.y}, {box.size.x - 20, box.size.y}}, line, 18);
        // Relies on the text being the entry added last.
        overlay_.back().alignment = engine::TextAlignment::MiddleLeft;
    }
    if (showGuide_) {
        std::string body;
        for (const std::string& line : settings_.keyGuide)
            body += line + "\n";
        const engine::ScreenRect box{{reference.x / 2 - 330, 80}, {660, reference.y - 160}};
        panel(box);
        text({{box.min.x + 24, box.min.y + 16}, {box.size.x - 48, box.size.y - 32}}, body, 22);
    }
}

// Reads the frame back once and writes it to every requested path, reporting each result
// separately. It must run between drawing and swapping, since the back buffer's contents are
// undefined after a swap.
void DesktopFrontEnd::TakeScreenshot() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    const std::vector<std::uint8_t> pixels = renderer_->ReadPixels(w, h);
    for (Screenshot& shot : screenshots_) {
        std::string why;
        const bool saved = WritePng(shot.path, w, h, pixels, &why);
        if (shot.done) shot.done(saved, why);
    }
    screenshots_.clear();
}

// Events come first, so a resize, a fullscreen switch or an F12 press already counts for the frame
// drawn here. The drawable size is therefore asked for only after them.
void DesktopFrontEnd::Present(const engine::DrawSnapshot& snapshot) {
    if (!ok()) return;
    PumpEvents();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    const engine::Vec2 reference = Reference();
    renderer_->SetReference(reference);
    if (auto* device = runtime_.FindService<engine::Device>()) {
        // The game lays out for its reference screen; the window shows that screen scaled.
        device->SetScreenSize(static_cast<int>(reference.x), static_cast<int>(reference.y));
    }
    const std::string& scene = runtime_.activeScene().name;
    // The title is set only when the scene changes, which spares a call to the window system on
    // every frame.
    if (scene != shownTitle_) {
        shownTitle_ = scene;
        const std::string title = scene.empty() ? settings_.title : settings_.title + " - " + scene;
        SDL_SetWindowTitle(window_->window, title.c_str());
    }
    BuildOverlay();
    renderer_->Draw(snapshot, overlay_, w, h);
    if (!screenshots_.empty()) TakeScreenshot();
    SDL_GL_SwapWindow(window_->window);
    ++frames_;
    const std::uint64_t ticks = SDL_GetPerformanceCounter();
    // Measured from swap to swap, so it includes the engine's step and any waiting, not just the
    // drawing.
    frameMs_ = static_cast<double>(ticks - lastTicks_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTicks_ = ticks;
}

// Returns the number of steps made, counting the one during which the loop was ended. A window
// quit is noticed before the next step; a quit from the game ends the loop before afterFrame is
// called.
std::int64_t RunFrameLoop(engine::Runtime& runtime, DesktopFrontEnd& frontEnd, const FrameLoopSettings& settings) {
    std::int64_t frames = 0;
    double stepped = 0;
    const double start = runtime.clock().Seconds();
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    std::uint64_t next = SDL_GetPerformanceCounter();
    const auto period = static_cast<std::uint64_t>(settings.frameSeconds * static_cast<double>(frequency));
    while (!frontEnd.quitRequested()) {
        if (settings.simulated) {
            const bool hold = settings.holdTime && settings.holdTime();
            // A held frame steps by zero and adds nothing to stepped, though it still counts as a
            // frame. With steps of 1/60 s, 90 frames of which 30 were held report 1.0 second to
            // afterFrame.
            runtime.Step(hold ? 0.0 : settings.frameSeconds);
            if (!hold) stepped += settings.frameSeconds;
        } else {
            runtime.Step();
        }
        ++frames;
        if (auto* device = runtime.FindService<engine::Device>(); device && device->QuitRequested()) break;
        const double seconds = settings.simulated ? stepped : runtime.clock().Seconds() - start;
        if (settings.afterFrame && !settings.afterFrame(seconds)) break;
        if (!settings.simulated && !frontEnd.vsyncActive()) {
            // Without a display to pace the swaps, wait out the rest of the frame's share of real time.
            next += period;
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (next > now) {
                // Rounded down to whole milliseconds. As next advances by exact periods, the lost
                // fraction does not build up: the following wait is measured from the planned
                // time, not from the actual wake-up.
                SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
            } else {
                // A late frame moves the schedule to now. Otherwise one long stall would be
                // followed by a burst of frames with no wait, trying to catch up.
                next = now;
            }
        }
    }
    return frames;
}

}  // namespace desktop
