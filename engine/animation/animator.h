#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/named_event.h"
#include "engine/core/component.h"

namespace engine {

/// What a layer plays now (or cross-fades to): its state, and how far through its clip it is.
struct AnimatorStateInfo {
    std::string_view name;  ///< Empty when there is nothing (no controller, or no transition under way).
    /// Clip time over clip length: the fraction is the place in the current loop, the whole part the loops done.
    /// A state that does not loop goes on counting past 1 while it holds its last frame.
    float normalizedTime = 0;
    float length = 0;  ///< The clip's length in seconds.
    float speed = 1;   ///< The state's own speed.
    bool loop = false;
    bool IsName(std::string_view state) const { return !name.empty() && name == state; }
};

/// Which clock an animator runs on: game time (stops while the time scale is 0) or real time (menus that animate
/// while the game is paused).
enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// Plays an `AnimatorController` on its object: one state per layer, parameters that drive transitions, and the
/// clips' timed events, which call the named operations of the object's components.
///
/// Each frame (`Update`) the animator advances by the frame's delta time (game time, or real time in
/// `UnscaledTime` mode) times `speed`. An advance first takes the transitions whose conditions hold (any-state
/// ones first, then those of the current state, in content order; a transition consumes the triggers it tests),
/// then moves the clip on, stopping at the first exit time a transition can leave by and carrying the rest of the
/// step into the next state. A transition with a duration cross-fades: both states play (and fire their events)
/// until it ends, and no other transition starts meanwhile. Nothing moves, and no event fires, on a zero step.
///
/// Events fire once each at their time: every event whose time the clip passes during a step (also several, and
/// once per loop of a looping clip), in time order; an event at the very time a state starts from fires when it
/// first advances. An event reaches every component of the object that implements `INamedEventReceiver` and the
/// handlers added with `AddEventHandler`; an event nobody takes is logged once per function name. A receiver may
/// call back into the animator: a `Play` from inside an event ends the rest of that layer's step.
///
/// Unknown parameters and parameters of another type are logged once per name and otherwise ignored. A disabled
/// animator does not advance; enabled again, it starts over from its default states and parameter defaults, as a
/// pooled object reused should.
class Animator : public Component {
    /// A few items inside the animator itself, more on the heap: a crowd of animators keeps its parameters and its
    /// base layer next to the rest of each animator's state.
    template <class T, std::size_t N>
    class InlineList {
    public:
        InlineList() = default;
        InlineList(const InlineList&) = delete;  // It points into itself.
        InlineList& operator=(const InlineList&) = delete;
        void resize(std::size_t n) {
            if (n > N) {
                heap_.resize(n);
                data_ = heap_.data();
            } else {
                data_ = inline_;
            }
            size_ = n;
        }
        std::size_t size() const { return size_; }
        T* data() { return data_; }
        const T* data() const { return data_; }
        T& operator[](std::size_t i) { return data_[i]; }
        const T& operator[](std::size_t i) const { return data_[i]; }

    private:
        T inline_[N] = {};
        std::vector<T> heap_;
        T* data_ = inline_;
        std::size_t size_ = 0;
    };

public:
    using Handler = NamedEventHandlers::Handler;

    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController* controller() const { return controller_.get(); }
    float speed() const { return speed_; }
    /// A negative speed is taken as 0: animators here never play backwards.
    void SetSpeed(float speed);
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // ---- parameters
    /// The parameter's index, for callers that set it every frame; -1 when the controller has none by that name.
    int ParameterId(std::string_view name) const;
    bool HasParameter(std::string_view name) const { return ParameterId(name) >= 0; }
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetFloat(int id, float value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    /// Whether the trigger is set and not yet consumed.
    bool GetTrigger(std::string_view name) const;

    // ---- states
    /// Plays the state from `normalizedTime` of its clip at once, ending any cross-fade; `layer` -1 takes the first
    /// layer that has the state. An unknown state is logged and answers false.
    bool Play(std::string_view stateName, float normalizedTime = 0, int layer = -1);
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    /// The state a cross-fade leads to; empty outside one.
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int layerCount() const;

    /// Calls `handler` for each event of this function while the answer lives.
    [[nodiscard]] EventSubscription AddEventHandler(std::string function, Handler handler);

    /// Advances by `deltaTime` seconds (before `speed`), as a frame does; for tools and tests that step the animator
    /// by hand.
    void Advance(float deltaTime);
    /// Back to the default states and parameter defaults.
    void Rebind();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Playback {
        int state = -1;
        double time = 0;    ///< Seconds into the state's clip, counted on across loops.
        bool fresh = true;  ///< Not advanced since it started: an event at its start time is still due.
    };
    struct Layer {
        Playback current;
        Playback next;  ///< The cross-fade's destination, when `blendLeft` > 0.
        float blendLeft = 0;
        std::uint64_t generation = 0;  ///< Bumped when the layer is set from outside its own advance.
    };

    void AdvanceLayer(int index, float deltaTime);
    /// Moves a playback on by `step` seconds, firing its events; false when an event's receiver changed the layer
    /// (or the object went away), which ends the layer's step.
    bool AdvancePlayback(int layerIndex, Playback& playback, double step);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void StartTransition(Layer& layer, const AnimatorTransition& transition);
    /// The first transition (by the order above) that can start now, without waiting for an exit time.
    const AnimatorTransition* ReadyTransition(const Layer& layer) const;
    AnimatorStateInfo InfoOf(int layer, const Playback& playback) const;
    int Resolve(std::string_view name, AnimatorParameterType type, const char* operation) const;
    void Warn(const std::string& key, const std::string& message) const;

    std::shared_ptr<const AnimatorController> controller_;
    InlineList<float, 12> values_;
    InlineList<Layer, 1> layers_;
    float speed_ = 1;
    bool enabledBefore_ = false;
    NamedEventHandlers handlers_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
