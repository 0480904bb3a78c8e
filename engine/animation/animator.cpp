/*
 * Runs the state machine of a controller's layers and fires the timed events of the clips they
 * play. Update picks the clock and Advance scales the time by the speed; AdvanceLayer then splits
 * the step at transitions, blend ends and exit times, and AdvancePlayback moves clip time and
 * delivers events for each piece. Parameters of all types sit as floats in values_, indexed like
 * the controller's list: setters write them, ConditionsHold reads them and StartTransition clears
 * triggers. Event receivers may call back in, so Play and Rebind raise a layer's generation, and a
 * running step that sees it changed stops.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {

/// Transitions one layer may take within a single advance; bounds a loop of transitions that always hold.
constexpr int kMaxTransitionsPerAdvance = 8;
/// Loops of a looping clip whose events one step fires; a longer step fires those of its last loops only.
constexpr double kMaxLoopsPerStep = 1000;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger:
            return "trigger";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Bool:
            return "bool";
    }
    return "?";
}

}  // namespace

// Binding here lets parameters and states be set before the component is first enabled. A null
// controller is accepted and leaves no values and no layers.
Animator::Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {
    Rebind();
}

void Animator::SetSpeed(float speed) {
    // NaN, infinite and negative speeds all become 0, which Advance treats as standing still.
    speed_ = std::isfinite(speed) && speed > 0 ? speed : 0;
}

// Resets parameters and playback only: speed, event handlers and the record of logged warnings
// stay as they are.
void Animator::Rebind() {
    if (!controller_) return;
    values_.resize(controller_->parameters.size());
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i] = controller_->parameters[i].defaultValue;
    // Reset in place: a rebind from inside an event must not move the layer that is being advanced.
    layers_.resize(controller_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        Layer& layer = layers_[i];
        // A fresh playback at time 0 makes events placed at 0 due again on the next advance.
        layer.current = Playback{controller_->layers[i].defaultState, 0, true};
        layer.next = {};
        layer.blendLeft = 0;
        // If a receiver called this in the middle of a step, the new number tells AdvanceLayer to
        // drop the rest of that step.
        ++layer.generation;
    }
}

void Animator::Awake() {
    if (!controller_) runtime().log().Error("the animator on " + gameObject().Path() + " has no controller");
}

void Animator::OnEnable() {
    // The first enable keeps whatever was set since construction, such as a Play or a parameter;
    // later ones start over.
    if (enabledBefore_) Rebind();
    enabledBefore_ = true;
}

void Animator::Update() {
    const Time& time = runtime().time();
    Advance(updateMode == AnimatorUpdateMode::Normal ? time.deltaTime : time.unscaledDeltaTime);
}

void Animator::Warn(const std::string& key, const std::string& message) const {
    // The key is a prefix for the kind of problem plus the name, so a missing parameter and an
    // unknown state of the same name are logged separately. Keys are never removed, so a repeat
    // stays silent even after a Rebind.
    if (!warned_.insert(key).second) return;
    runtime().log().Warning(message + " (animator on " + gameObject().Path() + ")");
}

// ---------------------------------------------------------------- parameters

int Animator::ParameterId(std::string_view name) const {
    // The controller searches its list by name on each call, which is what keeping the index and
    // using the id overloads avoids.
    return controller_ ? controller_->FindParameter(name) : -1;
}

// Shared check of the setters and getters that take a name: the index when the parameter exists
// with the wanted type, otherwise -1 after a warning. Callers must test for -1 before they index
// values_.
int Animator::Resolve(std::string_view name, AnimatorParameterType type, const char* operation) const {
    const int id = ParameterId(name);
    if (id < 0) {
        Warn("?" + std::string(name), "no animator parameter \"" + std::string(name) + "\" for " + operation);
        return -1;
    }
    const AnimatorParameterType actual = controller_->parameters[id].type;
    if (actual != type) {
        Warn("!" + std::string(name), std::string(operation) + " on the " + TypeName(actual) + " parameter \"" +
                                          std::string(name) + "\", which is not a " + TypeName(type));
        return -1;
    }
    return id;
}

void Animator::SetTrigger(std::string_view name) {
    // The 1 stays until a transition that tests the trigger starts, or until ResetTrigger or
    // Rebind, so a trigger set while no transition can use it is still waiting later.
    if (const int id = Resolve(name, AnimatorParameterType::Trigger, "SetTrigger"); id >= 0) values_[id] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (const int id = Resolve(name, AnimatorParameterType::Trigger, "ResetTrigger"); id >= 0) values_[id] = 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (const int id = Resolve(name, AnimatorParameterType::Int, "SetInteger"); id >= 0)
        values_[id] = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view name, float value) {
    if (const int id = Resolve(name, AnimatorParameterType::Float, "SetFloat"); id >= 0) SetFloat(id, value);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (const int id = Resolve(name, AnimatorParameterType::Bool, "SetBool"); id >= 0)
        values_[id] = value ? 1.0f : 0.0f;
}
void Animator::SetFloat(int id, float value) {
    // An id of -1 from ParameterId is ignored without a warning. With no controller values_ is
    // empty, so the range test returns before controller_ is read.
    if (id < 0 || id >= static_cast<int>(values_.size()) ||
        controller_->parameters[id].type != AnimatorParameterType::Float)
        return;
    // A stored NaN would fail the greater, less and equals tests and pass notEquals, so the
    // previous value is kept instead.
    if (!std::isfinite(value)) {
        Warn("~" + controller_->parameters[id].name,
             "a non-finite value for the float parameter \"" + controller_->parameters[id].name + "\" was ignored");
        return;
    }
    values_[id] = value;
}
void Animator::SetInteger(int id, int value) {
    if (id >= 0 && id < static_cast<int>(values_.size()) &&
        controller_->parameters[id].type == AnimatorParameterType::Int)
        values_[id] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const int id = Resolve(name, AnimatorParameterType::Int, "GetInteger");
    return id < 0 ? 0 : static_cast<int>(values_[id]);
}
float Animator::GetFloat(std::string_view name) const {
    const int id = Resolve(name, AnimatorParameterType::Float, "GetFloat");
    return id < 0 ? 0 : values_[id];
}
bool Animator::GetBool(std::string_view name) const {
    const int id = Resolve(name, AnimatorParameterType::Bool, "GetBool");
    return id >= 0 && values_[id] != 0;
}
bool Animator::GetTrigger(std::string_view name) const {
    const int id = Resolve(name, AnimatorParameterType::Trigger, "GetTrigger");
    return id >= 0 && values_[id] != 0;
}

// ---------------------------------------------------------------- states

bool Animator::Play(std::string_view stateName, float normalizedTime, int layer) {
    int found = -1;
    int state = -1;
    if (controller_) {
        // A negative layer searches them all in order and takes the first match; a layer past the
        // end matches nothing and ends in the warning below.
        for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
            if (layer >= 0 && l != layer) continue;
            state = controller_->FindState(l, stateName);
            if (state >= 0) {
                found = l;
                break;
            }
        }
    }
    if (found < 0) {
        Warn("play:" + std::string(stateName),
             "cannot play the unknown animator state \"" + std::string(stateName) + "\"");
        return false;
    }
    Layer& target = layers_[found];
    const AnimatorClip& clip = controller_->clips[controller_->layers[found].states[state].clip];
    // Turns the fraction into seconds: 0.25 of a 2 s clip starts at 0.5 s, and 1.5 of a looping
    // one starts halfway through its second loop. Negative and non-finite values start at 0.
    const double start = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0;
    // Playing the state that is already current restarts it. Events before the start time are
    // skipped; one exactly at it fires on the next advance.
    target.current = Playback{state, start * clip.length, true};
    target.next = {};
    target.blendLeft = 0;
    ++target.generation;
    return true;
}

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playback& playback) const {
    AnimatorStateInfo info;
    if (!controller_ || playback.state < 0) return info;
    const AnimatorState& state = controller_->layers[layer].states[playback.state];
    const AnimatorClip& clip = controller_->clips[state.clip];
    info.name = state.name;
    info.length = clip.length;
    // Time is not wrapped at the clip's end, so 3 s into a 2 s clip gives 1.5. The division needs
    // a length above zero, which the content reader enforces.
    info.normalizedTime = static_cast<float>(playback.time / clip.length);
    info.speed = state.speed;
    info.loop = clip.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return InfoOf(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    // IsInTransition also refuses layer indices out of range, so the access below needs no test of
    // its own.
    if (!IsInTransition(layer)) return {};
    return InfoOf(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].blendLeft > 0;
}

EventSubscription Animator::AddEventHandler(std::string function, Handler handler) {
    return handlers_.Add(std::move(function), std::move(handler));
}

// ---------------------------------------------------------------- stepping

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    // All conditions must hold. An empty list holds too, which is how a transition with nothing
    // but an exit time gets through.
    for (const AnimatorCondition& c : transition.conditions) {
        const float v = values_[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEquals:
                ok = v != c.threshold;
                break;
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::StartTransition(Layer& layer, const AnimatorTransition& transition) {
    // Triggers are used up when the transition starts, not when its cross-fade ends. The values
    // are shared by all layers, which advance in index order, so a lower layer can consume a
    // trigger before a higher one tests it.
    for (const AnimatorCondition& c : transition.conditions)
        if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
    if (transition.duration > 0) {
        // The current state stays in place and goes on playing beside the new one until
        // AdvanceLayer has used up the blend time. The generation is not raised, as this is part
        // of the layer's own step.
        layer.next = Playback{transition.to, 0, true};
        layer.blendLeft = transition.duration;
    } else {
        layer.current = Playback{transition.to, 0, true};
        layer.next = {};
        layer.blendLeft = 0;
    }
}

const AnimatorTransition* Animator::ReadyTransition(const Layer& layer) const {
    // The index comes from the layer's address, so the argument must be the element inside
    // layers_, never a copy.
    const AnimatorLayer& content = controller_->layers[&layer - layers_.data()];
    // The any-state transitions fill the front of the list, up to anyStateCount.
    for (std::size_t i = 0; i < content.anyStateCount; ++i) {
        const AnimatorTransition& t = content.transitions[i];
        // Without the self test, an any-state transition on a bool that stays true would keep
        // restarting its own target state.
        if ((t.to != layer.current.state || t.canTransitionToSelf) && ConditionsHold(t)) return &t;
    }
    for (const int i : content.transitionsFrom[layer.current.state]) {
        const AnimatorTransition& t = content.transitions[i];
        // Transitions with an exit time are left to AdvanceLayer, which knows how far the step
        // reaches.
        if (!t.hasExitTime && ConditionsHold(t)) return &t;
    }
    return nullptr;
}

void Animator::Advance(float deltaTime) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!controller_ || !(deltaTime > 0) || !std::isfinite(deltaTime)) return;
    const float step = deltaTime * speed_;
    // At speed 0 no transition is tested either, so set triggers wait until the animator moves
    // again.
    if (!(step > 0)) return;
    for (int l = 0; l < layerCount(); ++l) {
        AdvanceLayer(l, step);
        // A receiver may have destroyed the object during this layer's events; the other layers
        // must then not run.
        if (gameObject().IsDestroyed()) return;
    }
}

// Spends the step piece by piece. Each pass either starts a ready transition, which costs no time,
// or plays up to the nearest of the step's end, the blend's end and an exit time.
void Animator::AdvanceLayer(int index, float deltaTime) {
    Layer& layer = layers_[index];
    const AnimatorLayer& content = controller_->layers[index];
    // Compared after each playback move, because a receiver may have replaced the state that the
    // local variables below still describe.
    const std::uint64_t generation = layer.generation;
    double remaining = deltaTime;
    int transitions = 0;
    while (remaining > 0) {
        const bool canTransition = transitions < kMaxTransitionsPerAdvance;
        if (layer.blendLeft <= 0 && canTransition) {
            if (const AnimatorTransition* t = ReadyTransition(layer)) {
                StartTransition(layer, *t);
                ++transitions;
                // Start again from the new state, so a chain of instant transitions can run within
                // one step. Once the limit is reached, the remaining time is simply played.
                continue;
            }
        }
        double step = remaining;
        const AnimatorTransition* exit = nullptr;
        if (layer.blendLeft <= 0 && canTransition) {
            const AnimatorState& state = content.states[layer.current.state];
            const AnimatorClip& clip = controller_->clips[state.clip];
            double best = std::numeric_limits<double>::infinity();
            for (const int i : content.transitionsFrom[layer.current.state]) {
                const AnimatorTransition& t = content.transitions[i];
                if (!t.hasExitTime || !ConditionsHold(t)) continue;
                double point = static_cast<double>(t.exitTime) * clip.length;
                const double now = layer.current.time;
                // Moves an exit point already passed to its next occurrence. With a 2 s clip, exit
                // time 0.75 and now at 3.8 s, the point 1.5 moves on by 2 loops to 5.5. In a clip
                // that does not loop it stays in the past, so the wait is 0.
                if (clip.loop && point < now) point += std::ceil((now - point) / clip.length) * clip.length;
                double wait = 0;
                if (point > now) {
                    // A state that stands still never reaches a later point, and its speed must
                    // not be divided by.
                    if (state.speed <= 0) continue;
                    wait = (point - now) / state.speed;
                }
                // The strict comparison gives equal waits to the transition that comes first in
                // content.
                if (wait < best) {
                    best = wait;
                    exit = &t;
                }
            }
            if (exit && best <= step)
                step = best;
            else
                exit = nullptr;
        }
        const bool blending = layer.blendLeft > 0;
        // Ends the piece where the blend ends: with 0.5 s to go and 0.2 s of blend, both states
        // play 0.2 s, then the destination alone plays 0.3 s.
        if (blending) step = std::min(step, static_cast<double>(layer.blendLeft));

        // After a receiver's Play or Rebind the exit and blend worked out above no longer apply,
        // so the step is abandoned, not resumed.
        if (!AdvancePlayback(index, layer.current, step) || layer.generation != generation) return;
        if (blending && (!AdvancePlayback(index, layer.next, step) || layer.generation != generation)) return;
        remaining -= step;
        if (blending) {
            layer.blendLeft -= static_cast<float>(step);
            if (layer.blendLeft <= 0) {
                // The destination keeps the time it gathered during the blend, so its clip carries
                // on without a jump.
                layer.current = layer.next;
                layer.next = {};
                layer.blendLeft = 0;
            }
        }
        // Taken after the move, so the old state's events up to and including the exit point have
        // fired. A wait of 0 uses no time, and the transition limit is what keeps such passes
        // finite.
        if (exit) {
            StartTransition(layer, *exit);
            ++transitions;
        }
    }
}

bool Animator::AdvancePlayback(int layerIndex, Playback& playback, double step) {
    const Layer& layer = layers_[layerIndex];
    const std::uint64_t generation = layer.generation;
    const AnimatorState& state = controller_->layers[layerIndex].states[playback.state];
    const AnimatorClip& clip = controller_->clips[state.clip];
    const double from = playback.time;
    const double to = from + step * state.speed;
    const bool fresh = playback.fresh;
    if (to <= from) return true;  // A state of speed 0 holds, its start events still due.
    // Stored before any event goes out, so a receiver that asks for the state sees the new time,
    // and nothing here overwrites a Play it makes.
    playback.time = to;
    playback.fresh = false;
    if (clip.events.empty()) return true;

    const double length = clip.length;
    double firstLoop = 0;
    double lastLoop = 0;
    // A clip that does not loop checks just loop 0, so once time has passed its end no event is
    // due again.
    if (clip.loop) {
        firstLoop = std::floor(from / length);
        lastLoop = std::floor(to / length);
        firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerStep);
    }
    // Copies of what the loop reads: a receiver may replace this layer's playback.
    const std::string_view source = state.name;
    for (double loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimatorClipEvent& e : clip.events) {
            const double at = loop * length + e.time;
            // The span leaves out its start and includes its end, so an event on the border of two
            // steps fires once. For a 2 s loop moving from 1.5 to 4.2 s, an event at 0.5 falls at
            // 0.5, 2.5 and 4.5, and fires for 2.5 alone.
            const bool due = (at > from || (fresh && at == from)) && at <= to;
            if (!due) continue;
            const NamedEvent event(e.function, e, source, e.time);
            if (!DeliverNamedEvent(gameObject(), event, &handlers_))
                Warn("event:" + e.function, "the animation event \"" + e.function + "\" of state \"" +
                                                std::string(source) + "\" has no receiver");
            // Tested after each delivery, so the remaining events of a replaced state are not
            // sent.
            if (gameObject().IsDestroyed() || layer.generation != generation) return false;
        }
    }
    return true;
}

}  // namespace engine
