#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/tween.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// The animation controller of a scene curtain: integer parameters by name, of which "EnclosureState" moves the
/// curtain. 0 closes it: the panel shows and fades in over `transitionSeconds`, taking the pointer at once. 1 opens
/// it: the panel fades out, lets the pointer through, and is hidden once the fade is over. Other values are kept as
/// parameters but leave the curtain where it is.
///
/// The fade runs on real time, so a paused game (time scale 0) still sees its curtain move. Without the runtime's
/// `Tweens` service the curtain jumps to its end state.
class CurtainAnimator : public engine::Component {
public:
    static constexpr std::string_view kEnclosureState = "EnclosureState";
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 1;

    /// The curtain's visual branch (holding a `CanvasGroup`); configured.
    engine::GameObject* panel = nullptr;
    /// The state the curtain starts in, before any parameter is set.
    int initialState = kClosed;
    float transitionSeconds = 0.5f;

    /// The objects of a standard curtain.
    struct Parts {
        engine::GameObject* curtain = nullptr;
        engine::GameObject* panel = nullptr;
        CurtainAnimator* animator = nullptr;
    };
    /// "Curtain" under `parent` (null: a root) holding the fading "Panel", closed; for builders, inside
    /// `Runtime::Build`, which add the panel's contents.
    static Parts BuildClosed(engine::Runtime& runtime, engine::GameObject* parent);

    void SetInteger(std::string_view name, int value);
    /// The parameter's value; 0 for one never set ("EnclosureState" starts at `initialState`).
    int GetInteger(std::string_view name) const;

    /// Closed, or closing.
    bool IsClosed() const { return state_ == kClosed; }
    /// Open and done fading: the panel is hidden.
    bool IsFullyOpen() const;

protected:
    void Awake() override;

private:
    void Move(int state, bool animate);
    engine::CanvasGroup* Group() const;

    std::map<std::string, int, std::less<>> parameters_;
    int state_ = kClosed;
    engine::TweenHandle tween_;
};

}  // namespace vexor
