#pragma once

#include <array>
#include <string>
#include <string_view>

#include "desktop/canvas_fit.h"
#include "desktop/key_tilt.h"
#include "engine/input/accelerometer.h"
#include "engine/input/virtual_axes.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {
class Runtime;
class UIInputField;
}  // namespace engine

namespace desktop {

/// Which key or pad button presses which named button: see `InputFeed`.
struct KeyBinding {
    int key;  ///< An SDL key code.
    std::string_view button;
};

/// Turns window events into the runtime's input: the mouse and touches as pointer events on the UI (through the
/// window's canvas fit, so a press lands where it is drawn), the keyboard and a game controller as named buttons
/// and as the "Horizontal" and "Vertical" axes, and typed text into the selected input field.
///
/// Keys: arrows or WASD move (the axes, -1..1, a stick's reading when the stick is pushed further); Space or J is
/// "Fire1" (attack), K "Fire2" (special), L "Fire3" (transform), Enter "Submit", Esc "Cancel" (pause or back);
/// T/G tilt the phone forward/back, F/H left/right, and Q shakes it (the gym games), unless a game controller with
/// an accelerometer is plugged in.
/// The controller's A, X, Y, B and Start press the same, and its left stick moves. While an input field is
/// selected, keys type into it instead (Backspace deletes, Enter ends the edit): the field the last mouse or
/// finger press landed on, or else the event system's selection.
///
/// The feed is the runtime's axis source from construction to destruction.
class InputFeed : public engine::IAxisSource, public engine::IAccelerationSource {
public:
    explicit InputFeed(engine::Runtime& runtime);
    ~InputFeed() override;
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    /// Feeds one window event; `fit` maps window pixels to the game's screen.
    void Handle(const SDL_Event& event, const CanvasFit& fit, int windowWidth, int windowHeight);
    float GetAxis(std::string_view axisName) override;
    /// A game controller's own accelerometer when it has one, else the keys (T/G tilt forward/back, F/H left/right,
    /// Q shakes).
    engine::Vec3 ReadAcceleration(double realTime) override;

private:
    void Key(int key, bool down, bool repeat);
    void Button(std::string_view name, bool down);
    /// Notes the input field under a press (or none) as the one typing goes to.
    void Focus(engine::Vec2 at);
    /// The selected input field that takes typing, or null.
    engine::UIInputField* TypeTarget() const;
    void TypeInto(std::string_view text);
    void Backspace();
    bool EndEdit();

    engine::Runtime& runtime_;
    // Held direction keys: left, right, down, up.
    std::array<bool, 4> held_{};
    /// The input field the last press landed on, by path, so a field that goes away is simply not found.
    std::string focusPath_;
    float stickX_ = 0, stickY_ = 0;
    KeyTilt tilt_;
    bool shakeKey_ = false;
    _SDL_GameController* controller_ = nullptr;
};

}  // namespace desktop
