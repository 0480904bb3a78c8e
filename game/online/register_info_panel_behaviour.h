#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/tween.h"

namespace engine {
class CanvasGroup;
class GameObject;
class UIRect;
class UIText;
}  // namespace engine

namespace vexor {

/// The login scene's small question panel: a text, an OK and a Cancel button over a black curtain, growing open
/// and shrinking shut.
///
/// The panel counts as open once its growth has ended. An `OpenInfo` while it shrinks, or a `CloseInfo` while it
/// grows, turns the motion round from the size it has reached, so the last call always wins and the panel never
/// stays open (or shut) against it. The motion runs on real time, so a paused clock never freezes the panel.
/// `lockedGroup`, when set, is the UI under the panel: it takes no input from the moment the panel starts to open
/// until it starts to close.
class RegisterInfoPanelBehaviour : public engine::Component {
public:
    // Configured parts.
    engine::UIRect* panelRect = nullptr;
    engine::GameObject* blackCurtaint = nullptr;
    engine::GameObject* OKButton = nullptr;
    engine::GameObject* CancelButton = nullptr;
    engine::UIText* questionText = nullptr;
    engine::CanvasGroup* lockedGroup = nullptr;
    /// Seconds a full growth or shrink takes.
    float tweenSpeed = 0.3f;

    // State.
    engine::Vec2 openRect{900, 380};
    engine::Vec2 closeRect{900, 0};
    bool isOpen = false;

    /// Sets the question; `button` 0 hides both buttons, 1 shows OK only, 2 or more OK and Cancel.
    void SetInfo(std::string question, int button);
    /// Shows the curtain and the panel and grows it (ease-in sine) unless it is open or opening.
    void OpenInfo();
    /// Shrinks the panel (ease-out sine) unless it is shut or shutting; at the end hides the curtain and the panel.
    void CloseInfo();

    /// Open, or growing towards open: the panel's answers apply.
    bool IsOpenOrOpening() const { return wantOpen_; }
    /// The panel is on screen (open, growing or shrinking).
    bool IsShown() const;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Move(bool open);
    void SetHeight(float height);
    void Finish(bool open);
    void Lock(bool locked);

    bool wantOpen_ = false;
    engine::TweenHandle tween_;
};

}  // namespace vexor
