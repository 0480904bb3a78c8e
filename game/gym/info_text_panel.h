#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class Animator;
class UIText;
}  // namespace engine

namespace vexor {

/// A label on a panel that slides in and out: the animator's bool "animationState" (true in, false out) when it has
/// one, else the panel's object is shown and hidden; `shown` for readers of the UI state.
class InfoTextPanel : public engine::Component {
public:
    engine::UIText* text = nullptr;
    engine::Animator* animator = nullptr;

    /// Slides in with `value`.
    void Show(const std::string& value);
    void SetText(const std::string& value);
    void SlideOut();
    bool shown() const { return shown_; }

private:
    void SetState(bool in);
    bool shown_ = false;
};

}  // namespace vexor
