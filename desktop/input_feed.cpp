/*
 * Translates SDL events into calls on the runtime's services and into state that the engine polls.
 * Pointer and button events go out at once from Handle, while held direction keys, stick position
 * and tilt are stored until GetAxis or ReadAcceleration asks for them. A press also picks the
 * input field for typing, and TypeTarget looks that field up afresh each time, which decides
 * whether a key types or plays. Services are fetched on each use, and a missing one is skipped.
 */
#include "desktop/input_feed.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/input_buttons.h"
#include "engine/ui/ui_input_field.h"

namespace desktop {

namespace {

constexpr std::array<KeyBinding, 7> kKeys = {{
    {SDLK_SPACE, "Fire1"},
    {SDLK_j, "Fire1"},
    {SDLK_k, "Fire2"},
    {SDLK_l, "Fire3"},
    {SDLK_RETURN, "Submit"},
    {SDLK_KP_ENTER, "Submit"},
    {SDLK_ESCAPE, "Cancel"},
}};

// Here the key field holds an SDL controller button, not a key code.
constexpr std::array<KeyBinding, 5> kPadButtons = {{
    {SDL_CONTROLLER_BUTTON_A, "Fire1"},
    {SDL_CONTROLLER_BUTTON_X, "Fire2"},
    {SDL_CONTROLLER_BUTTON_Y, "Fire3"},
    {SDL_CONTROLLER_BUTTON_B, "Cancel"},
    {SDL_CONTROLLER_BUTTON_START, "Submit"},
}};

/// A stick reading in -1..1 with a small dead zone.
float Stick(Sint16 raw) {
    // The lowest raw value, -32768, divides to just below -1, hence the clamp. A reading of 3000
    // gives about 0.09 and becomes 0, while 16384 gives about 0.5 and passes unchanged, since the
    // dead zone does not rescale the rest.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    return std::fabs(v) < 0.15f ? 0.0f : v;
}

}  // namespace

InputFeed::InputFeed(engine::Runtime& runtime) : runtime_(runtime) {
    if (auto* axes = runtime_.FindService<engine::VirtualAxes>()) axes->SetSource(this);
    if (auto* accelerometer = runtime_.FindService<engine::Accelerometer>()) accelerometer->SetSource(this);
}

// Both services were handed this object's address, so it is withdrawn before the object goes away.
// The runtime must therefore outlive the feed.
InputFeed::~InputFeed() {
    if (auto* axes = runtime_.FindService<engine::VirtualAxes>()) axes->ClearSource(this);
    if (auto* accelerometer = runtime_.FindService<engine::Accelerometer>()) accelerometer->ClearSource(this);
    if (controller_) SDL_GameControllerClose(controller_);
}

engine::Vec3 InputFeed::ReadAcceleration(double realTime) {
    // Key has no real time at hand and only sets the flag; the next reading starts the shake with
    // its own time, even when the controller's sensor answers below.
    if (shakeKey_) {
        tilt_.Shake(realTime);
        shakeKey_ = false;
    }
    if (controller_ && SDL_GameControllerIsSensorEnabled(controller_, SDL_SENSOR_ACCEL)) {
        float data[3] = {0, 0, 0};
        if (SDL_GameControllerGetSensorData(controller_, SDL_SENSOR_ACCEL, data, 3) == 0) {
            // Metres per second squared along the controller's axes (x right, y up, z towards the player).
            constexpr float kG = 9.80665f;
            return {data[0] / kG, data[1] / kG, data[2] / kG};
        }
    }
    return tilt_.Read(realTime);
}

// The larger deflection wins and a tie goes to the keys: with Right held, keys is 1 and a stick at
// -0.5 is ignored. Opposite keys cancel to 0, which leaves the stick in charge.
float InputFeed::GetAxis(std::string_view axisName) {
    if (axisName == "Horizontal") {
        const float keys = (held_[1] ? 1.0f : 0.0f) - (held_[0] ? 1.0f : 0.0f);
        return std::fabs(stickX_) > std::fabs(keys) ? stickX_ : keys;
    }
    if (axisName == "Vertical") {
        const float keys = (held_[3] ? 1.0f : 0.0f) - (held_[2] ? 1.0f : 0.0f);
        return std::fabs(stickY_) > std::fabs(keys) ? stickY_ : keys;
    }
    return 0;
}

void InputFeed::Button(std::string_view name, bool down) {
    auto* buttons = runtime_.FindService<engine::InputButtons>();
    if (!buttons) return;
    if (down) {
        buttons->Press(name);
    } else {
        buttons->Release(name);
    }
}

// Clearing first makes a press away from any field drop the old target. The walk up the parents
// finds the field when the ray hits one of its children.
void InputFeed::Focus(engine::Vec2 at) {
    focusPath_.clear();
    auto* events = runtime_.FindService<engine::EventSystem>();
    for (engine::GameObject* object = events ? events->Raycast(at) : nullptr; object; object = object->parent()) {
        if (object->GetComponent<engine::UIInputField>()) {
            focusPath_ = object->Path();
            return;
        }
    }
}

// The event system's selection is used only when the pressed field's path is empty or leads to no
// live, active object. A pressed field that is active but not interactable gives null, without
// trying the selection.
engine::UIInputField* InputFeed::TypeTarget() const {
    engine::GameObject* target = focusPath_.empty() ? nullptr : runtime_.Find(focusPath_);
    if (!target || target->IsDestroyed() || !target->activeInHierarchy()) {
        auto* events = runtime_.FindService<engine::EventSystem>();
        target = events ? events->currentSelectedGameObject() : nullptr;
    }
    auto* field = target ? target->GetComponent<engine::UIInputField>() : nullptr;
    return field && field->IsInteractable() ? field : nullptr;
}

void InputFeed::TypeInto(std::string_view text) {
    if (engine::UIInputField* field = TypeTarget()) field->SetText(field->text() + std::string(text));
}

// Edits a copy and sets it once, so the field never holds half a character. For "é", bytes C3 A9,
// the loop drops A9 and the last step drops C3.
void InputFeed::Backspace() {
    engine::UIInputField* field = TypeTarget();
    if (!field || field->text().empty()) return;
    std::string text = field->text();
    // Remove one whole UTF-8 code point: its continuation bytes, then its lead byte.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty()) text.pop_back();
    field->SetText(text);
}

// Both the remembered path and the selection are cleared, since either one could lead TypeTarget
// back to the field. True tells Key that the Enter press is used up.
bool InputFeed::EndEdit() {
    engine::UIInputField* field = TypeTarget();
    if (!field) return false;
    field->EndEdit();
    focusPath_.clear();
    if (auto* events = runtime_.FindService<engine::EventSystem>()) events->SetSelectedGameObject(nullptr);
    return true;
}

void InputFeed::Key(int key, bool down, bool repeat) {
    // A fresh Enter that ends an edit stops here, so it does not also press "Submit".
    if (down && !repeat && (key == SDLK_RETURN || key == SDLK_KP_ENTER) && EndEdit()) return;
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            held_[0] = down;
            break;
        case SDLK_RIGHT:
        case SDLK_d:
            held_[1] = down;
            break;
        case SDLK_DOWN:
        case SDLK_s:
            held_[2] = down;
            break;
        case SDLK_UP:
        case SDLK_w:
            held_[3] = down;
            break;
        case SDLK_t: tilt_.Hold(KeyTilt::Forward, down); break;
        case SDLK_g: tilt_.Hold(KeyTilt::Back, down); break;
        case SDLK_f: tilt_.Hold(KeyTilt::Left, down); break;
        case SDLK_h: tilt_.Hold(KeyTilt::Right, down); break;
        case SDLK_q:
            if (down && !repeat) shakeKey_ = true;  // Starts at the next reading, on the runtime's real time.
            break;
        default:
            break;
    }
    // Auto-repeat must not press a button again; setting the held flags above twice changes
    // nothing.
    if (repeat) return;
    for (const KeyBinding& binding : kKeys)
        if (binding.key == key) Button(binding.button, down);
}

void InputFeed::Handle(const SDL_Event& event, const CanvasFit& fit, int windowWidth, int windowHeight) {
    auto* events = runtime_.FindService<engine::EventSystem>();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event; skipping those keeps one touch from
            // arriving both as pointer 0 and as a finger.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && events) {
                const engine::Vec2 at =
                    fit.WindowToReference({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                Focus(at);
                events->PointerDown(0, at);
            }
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) && event.motion.which != SDL_TOUCH_MOUSEID && events)
                events->PointerMove(
                    0, fit.WindowToReference({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && events)
                events->PointerUp(
                    0, fit.WindowToReference({static_cast<float>(event.button.x), static_cast<float>(event.button.y)}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!events) break;
            // Fingers are pointers 1 and up; the mouse is pointer 0.
            const int id = 1 + static_cast<int>(event.tfinger.fingerId & 0xFFFF);
            // SDL gives finger positions as fractions of the window, so 0.5 across a 1280-pixel
            // window is pixel 640 before the fit is applied.
            const engine::Vec2 at = fit.WindowToReference({event.tfinger.x * static_cast<float>(windowWidth),
                                                           event.tfinger.y * static_cast<float>(windowHeight)});
            if (event.type == SDL_FINGERDOWN) {
                Focus(at);
                events->PointerDown(id, at);
            }
            if (event.type == SDL_FINGERMOTION) events->PointerMove(id, at);
            if (event.type == SDL_FINGERUP) events->PointerUp(id, at);
            break;
        }
        case SDL_TEXTINPUT:
            TypeInto(event.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            // Keys that type go to a selected input field rather than to the game.
            const int key = event.key.keysym.sym;
            // Printable keys stop here because their text arrives separately as SDL_TEXTINPUT;
            // otherwise typing "d" would also move right. Backspace yields no text, so it is
            // handled directly. Enter, Escape and the arrows still reach Key.
            if (TypeTarget() && ((key >= 0x20 && key < 0x7F) || key == SDLK_BACKSPACE)) {
                if (down && key == SDLK_BACKSPACE) Backspace();
                break;
            }
            Key(key, down, event.key.repeat != 0);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!controller_) {
                // On arrival `which` is a device index, but on removal it is an instance id, so
                // the check there compares ids.
                controller_ = SDL_GameControllerOpen(event.cdevice.which);
                if (controller_ && SDL_GameControllerHasSensor(controller_, SDL_SENSOR_ACCEL))
                    SDL_GameControllerSetSensorEnabled(controller_, SDL_SENSOR_ACCEL, SDL_TRUE);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                // A closed pad sends no more axis events, so a stick pushed at removal would
                // otherwise keep its last reading.
                stickX_ = stickY_ = 0;
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = Stick(event.caxis.value);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = -Stick(event.caxis.value);  // up is +
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            for (const KeyBinding& binding : kPadButtons)
                if (binding.key == event.cbutton.button) Button(binding.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

}  // namespace desktop
