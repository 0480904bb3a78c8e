/*
 * Keeps a set of flags per button name and ages them at the end of each frame. Press and Release
 * change the flags at once, the getters only read them, and EndFrame clears the one-frame ones. A
 * release that comes while `down` is still set is left for EndFrame to carry out.
 */
#include "engine/input/input_buttons.h"

#include "engine/core/runtime.h"

namespace engine {

InputButtons::InputButtons(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime_.AddFrameHook(FramePhase::EndOfFrame, [this] { EndFrame(); });
}

InputButtons::~InputButtons() {
    runtime_.RemoveFrameHook(hook_);
}

void InputButtons::Press(std::string_view button) {
    auto it = buttons_.find(button);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(button), State{}).first;
    // Repeated presses of a held button do not raise `down` again.
    if (!it->second.held) it->second.down = true;
    it->second.held = true;
    // Pressing again cancels a waiting release, so press, release, press within one frame leaves
    // the button held.
    it->second.releaseAfterFrame = false;
}

void InputButtons::Release(std::string_view button) {
    auto it = buttons_.find(button);
    // A release without a press is ignored and raises no `up`.
    if (it == buttons_.end() || !it->second.held) return;
    // A release fed before the frame that sees the press waits for that frame to end.
    if (it->second.down) {
        it->second.releaseAfterFrame = true;
        return;
    }
    it->second.held = false;
    it->second.up = true;
}

void InputButtons::Tap(std::string_view button) {
    Press(button);
    Release(button);
}

const InputButtons::State* InputButtons::Find(std::string_view button) const {
    auto it = buttons_.find(button);
    return it == buttons_.end() ? nullptr : &it->second;
}

bool InputButtons::GetButton(std::string_view button) const {
    const State* s = Find(button);
    return s && s->held;
}
bool InputButtons::GetButtonDown(std::string_view button) const {
    const State* s = Find(button);
    return s && s->down;
}
bool InputButtons::GetButtonUp(std::string_view button) const {
    const State* s = Find(button);
    return s && s->up;
}

void InputButtons::EndFrame() {
    for (auto& [name, s] : buttons_) {
        // Cleared before the deferred release below may set it, or that new `up` would be lost.
        // After a tap, the first frame sees `held` and `down`, and the next sees only `up`.
        s.up = false;
        if (s.down) {
            s.down = false;
            if (s.releaseAfterFrame) {
                s.releaseAfterFrame = false;
                s.held = false;
                s.up = true;
            }
        }
    }
}

}  // namespace engine
