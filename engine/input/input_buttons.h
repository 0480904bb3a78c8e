#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

/// Named input buttons ("Cancel" is the device's back key or Escape): a service
/// (`runtime.AddService<InputButtons>(runtime)`).
///
/// The front end or a test feeds presses and releases at any time. `GetButtonDown` is true during the first frame
/// that runs after the press was fed (a press fed during a frame counts for that frame), `GetButtonUp` likewise
/// after the release, and `GetButton` from the press to the release. A press and a release fed before the same
/// frame still give that frame its down.
class InputButtons {
public:
    explicit InputButtons(Runtime& runtime);
    ~InputButtons();
    InputButtons(const InputButtons&) = delete;
    InputButtons& operator=(const InputButtons&) = delete;

    void Press(std::string_view button);
    void Release(std::string_view button);
    /// Press now, release once the frame that sees it is over.
    void Tap(std::string_view button);

    bool GetButton(std::string_view button) const;
    bool GetButtonDown(std::string_view button) const;
    bool GetButtonUp(std::string_view button) const;

private:
    struct State {
        bool held = false;
        bool down = false;
        bool up = false;
        bool releaseAfterFrame = false;
    };
    void EndFrame();
    const State* Find(std::string_view button) const;

    Runtime& runtime_;
    int hook_ = 0;
    std::map<std::string, State, std::less<>> buttons_;
};

}  // namespace engine
