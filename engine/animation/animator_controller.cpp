/*
 * Turns JSON text into an AnimatorController, checking the content on the way and replacing names
 * by indices so that playback needs no lookups. Parameters are read first, then clips, then
 * layers, because conditions refer to parameters and states refer to clips; within a layer the
 * states come before the transitions that join them. A fault is reported through Fail with the
 * path of the offending member, and the caller then gets no controller at all. The readers count
 * on Fail not returning, since the code after a check uses the value it checked.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/content_reader.h"

namespace engine {

namespace {

using namespace content_reader;

// Exact, case-sensitive match; no value for other text, which leaves the error message and its
// path to the caller.
std::optional<AnimatorParameterType> ParseParameterType(std::string_view text) {
    if (text == "trigger") return AnimatorParameterType::Trigger;
    if (text == "int") return AnimatorParameterType::Int;
    if (text == "float") return AnimatorParameterType::Float;
    if (text == "bool") return AnimatorParameterType::Bool;
    return std::nullopt;
}

std::optional<AnimatorConditionMode> ParseMode(std::string_view text) {
    if (text == "greater") return AnimatorConditionMode::Greater;
    if (text == "less") return AnimatorConditionMode::Less;
    if (text == "equals") return AnimatorConditionMode::Equals;
    if (text == "notEquals") return AnimatorConditionMode::NotEquals;
    if (text == "if") return AnimatorConditionMode::If;
    if (text == "ifNot") return AnimatorConditionMode::IfNot;
    return std::nullopt;
}

// The order of the list fixes each parameter's index, which conditions store and Animator uses for
// its values.
void ReadParameters(const Json& root, AnimatorController& out) {
    const Json& list = Array(root, "", "parameters", false);
    UniqueNames names("parameter");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = Item("parameters", i);
        OnlyMembers(list[i], path, {"name", "type", "default"});
        AnimatorParameter p;
        p.name = Name(list[i], path);
        names.Add(p.name, Member(path, "name"));
        const std::string type = Text(list[i], path, "type", true);
        const auto parsed = ParseParameterType(type);
        if (!parsed) Fail(Member(path, "type"), "unknown type " + Quote(type) + " (trigger, int, float, bool)");
        p.type = *parsed;
        // Without a default the parameter keeps the initial value of its struct. What counts as
        // valid depends on the type, so the type has to be read first.
        if (const Json* d = Find(list[i], "default")) {
            if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
                if (!d->is_boolean()) Fail(Member(path, "default"), "is not true or false");
                // A trigger may default to true as well; it is then set from the start and again
                // after each rebind, until a transition consumes it.
                p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
            } else if (p.type == AnimatorParameterType::Int) {
                // Goes by how the number is written: 2 passes, while 2.0 counts as floating point
                // and is refused.
                if (!d->is_number_integer()) Fail(Member(path, "default"), "is not a whole number");
                // Read as 64 bits so that a value beyond the int range is seen and reported, not
                // cut down first.
                const auto v = d->get<std::int64_t>();
                if (v < INT32_MIN || v > INT32_MAX) Fail(Member(path, "default"), "is out of range");
                p.defaultValue = static_cast<float>(v);
            } else {
                p.defaultValue = static_cast<float>(Number(list[i], path, "default", 0));
            }
        }
        out.parameters.push_back(std::move(p));
    }
}

void ReadClips(const Json& root, AnimatorController& out) {
    const Json& list = Array(root, "", "clips", true);
    UniqueNames names("clip");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = Item("clips", i);
        OnlyMembers(list[i], path, {"name", "length", "loop", "events"});
        AnimatorClip clip;
        clip.name = Name(list[i], path);
        names.Add(clip.name, Member(path, "name"));
        clip.length = static_cast<float>(Number(list[i], path, "length", 0, true));
        // Tested after the conversion to float, so a positive number too small for a float is
        // refused as well. Animator divides by the length and relies on this.
        if (!(clip.length > 0)) Fail(Member(path, "length"), "must be above zero seconds");
        clip.loop = Flag(list[i], path, "loop", false);
        const Json& events = Array(list[i], path, "events", false);
        for (std::size_t j = 0; j < events.size(); ++j) {
            const std::string at = Item(Member(path, "events"), j);
            OnlyMembers(events[j], at, {"time", "function", "int", "float", "string"});
            AnimatorClipEvent e;
            e.time = static_cast<float>(Number(events[j], at, "time", 0, true));
            // Both ends are allowed, so an event may sit exactly on the clip's last moment. Both
            // sides are floats here, so the same number written for time and length compares
            // equal.
            if (e.time < 0 || e.time > clip.length)
                Fail(Member(at, "time"), "is outside the clip (0 to " + std::to_string(clip.length) + " s)");
            e.function = Name(events[j], at, "function");
            ReadArgument(events[j], at, e);
            clip.events.push_back(std::move(e));
        }
        // Animator walks the events in list order and does not sort, so this is what makes them
        // fire in time order. The stable sort keeps events of equal time in content order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimatorClipEvent& a, const AnimatorClipEvent& b) { return a.time < b.time; });
        out.clips.push_back(std::move(clip));
    }
}

// Resolves the parameter's name against the controller, whose parameters must already be complete,
// and checks that mode and threshold fit its type.
AnimatorCondition ReadCondition(const Json& c, const std::string& path, const AnimatorController& controller) {
    OnlyMembers(c, path, {"parameter", "mode", "threshold"});
    AnimatorCondition condition;
    const std::string name = Name(c, path, "parameter");
    condition.parameter = controller.FindParameter(name);
    if (condition.parameter < 0) Fail(Member(path, "parameter"), "no parameter " + Quote(name));
    const AnimatorParameterType type = controller.parameters[condition.parameter].type;
    const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    // Bool and trigger conditions may leave the mode out and then mean "if"; number conditions
    // must name one.
    const std::string modeText = Text(c, path, "mode", !boolish);
    const auto mode = modeText.empty() ? std::optional(AnimatorConditionMode::If) : ParseMode(modeText);
    if (!mode)
        Fail(Member(path, "mode"),
             "unknown mode " + Quote(modeText) + " (greater, less, equals, notEquals, if, ifNot)");
    condition.mode = *mode;
    const bool flagMode = condition.mode == AnimatorConditionMode::If || condition.mode == AnimatorConditionMode::IfNot;
    // Refuses both mismatches: "greater" on a bool, and "if" on a float.
    if (boolish != flagMode)
        Fail(Member(path, "mode"), Quote(modeText) + " does not suit the " + (boolish ? "bool or trigger" : "number") +
                                       " parameter " + Quote(name));
    // Starting a transition consumes the triggers it tests, and with "ifNot" there would be no set
    // trigger to consume.
    if (type == AnimatorParameterType::Trigger && condition.mode == AnimatorConditionMode::IfNot)
        Fail(Member(path, "mode"), "a trigger can only be tested with \"if\"");
    if (!flagMode) {
        condition.threshold = static_cast<float>(Number(c, path, "threshold", 0, true));
        // An int parameter holds whole values, so "equals" 2.5 could never be true.
        if (type == AnimatorParameterType::Int && condition.threshold != std::floor(condition.threshold))
            Fail(Member(path, "threshold"), "is not a whole number, as the int parameter " + Quote(name) + " needs");
    } else if (Find(c, "threshold")) {
        Fail(Member(path, "threshold"), "a bool or trigger condition has no threshold");
    }
    return condition;
}

// Reads one layer from an object that is either an entry of "layers" or the root itself. Checking
// for unknown members is left to the caller, since the root also holds parameters and clips.
AnimatorLayer ReadLayer(const Json& l, const std::string& path, const AnimatorController& controller) {
    AnimatorLayer layer;
    const Json& states = Array(l, path, "states", true);
    // An animator looks up the current state of a layer without a check as it advances, so there
    // has to be at least one.
    if (states.empty()) Fail(Member(path, "states"), "is empty");
    UniqueNames names("state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string at = Item(Member(path, "states"), i);
        OnlyMembers(states[i], at, {"name", "clip", "speed"});
        AnimatorState state;
        state.name = Name(states[i], at);
        if (state.name == "*") Fail(Member(at, "name"), "\"*\" stands for any state and cannot name one");
        names.Add(state.name, Member(at, "name"));
        const std::string clip = Name(states[i], at, "clip");
        const auto found = std::find_if(controller.clips.begin(), controller.clips.end(),
                                        [&](const AnimatorClip& c) { return c.name == clip; });
        if (found == controller.clips.end()) Fail(Member(at, "clip"), "no clip " + Quote(clip));
        // The clip is kept as its position in the controller's list, so the clips must not be
        // reordered afterwards.
        state.clip = static_cast<int>(found - controller.clips.begin());
        state.speed = static_cast<float>(Number(states[i], at, "speed", 1));
        // Zero is allowed: such a state holds its place in the clip and can still be left by a
        // transition whose conditions hold.
        if (state.speed < 0) Fail(Member(at, "speed"), "is below zero");
        layer.states.push_back(std::move(state));
    }
    // Looks among the states read so far, so it must not be used before the loop above is done.
    // Gives -1 for an unknown name.
    auto stateIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const std::string defaultState = Text(l, path, "defaultState", false);
    // Without a name the layer keeps its initial default index.
    if (!defaultState.empty()) {
        layer.defaultState = stateIndex(defaultState);
        if (layer.defaultState < 0) Fail(Member(path, "defaultState"), "no state " + Quote(defaultState));
    }
    const Json& transitions = Array(l, path, "transitions", false);
    // Collected apart so that the any-state transitions can be put in front whatever their place
    // in the content.
    std::vector<AnimatorTransition> any;
    std::vector<AnimatorTransition> fromStates;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const std::string at = Item(Member(path, "transitions"), i);
        const Json& t = transitions[i];
        OnlyMembers(t, at, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
        AnimatorTransition transition;
        const std::string from = Name(t, at, "from");
        // For "*" the field keeps its initial value, which the tests below compare with kAnyState.
        if (from != "*") {
            transition.from = stateIndex(from);
            if (transition.from < 0) Fail(Member(at, "from"), "no state " + Quote(from));
        }
        const std::string to = Name(t, at, "to");
        transition.to = stateIndex(to);
        if (transition.to < 0) Fail(Member(at, "to"), "no state " + Quote(to));
        const Json& conditions = Array(t, at, "conditions", false);
        for (std::size_t j = 0; j < conditions.size(); ++j)
            transition.conditions.push_back(
                ReadCondition(conditions[j], Item(Member(at, "conditions"), j), controller));
        // Presence decides, not the value: an exit time of 0 still makes this an exit-time
        // transition. The value is a fraction of the clip and may pass 1, so 1.5 on a 2 s clip
        // means 3 s after the state starts from its beginning.
        transition.hasExitTime = Find(t, "exitTime") != nullptr;
        transition.exitTime = static_cast<float>(Number(t, at, "exitTime", 1));
        if (transition.exitTime < 0) Fail(Member(at, "exitTime"), "is below zero");
        // Animator tests any-state transitions by their conditions alone, so an exit time there
        // would have no effect.
        if (transition.from == AnimatorTransition::kAnyState && transition.hasExitTime)
            Fail(Member(at, "exitTime"), "an any-state transition has no exit time");
        if (!transition.hasExitTime && transition.conditions.empty())
            Fail(at, "has neither an exit time nor a condition, so it would fire every frame");
        // In seconds; 0, also used when the member is missing, switches at once without a
        // cross-fade.
        transition.duration = static_cast<float>(Number(t, at, "duration", 0));
        if (transition.duration < 0) Fail(Member(at, "duration"), "is below zero");
        // Animator looks at this for any-state transitions only; one that names its own state as
        // both "from" and "to" works without it.
        transition.canTransitionToSelf = Flag(t, at, "canTransitionToSelf", false);
        (transition.from == AnimatorTransition::kAnyState ? any : fromStates).push_back(std::move(transition));
    }
    // Content in the order A1, *1, A2, *2 is stored as *1, *2, A1, A2 with a count of 2, and state
    // A lists the indices 2 and 3. Order within each group is kept, as it decides which transition
    // wins.
    layer.anyStateCount = any.size();
    layer.transitions = std::move(any);
    layer.transitions.insert(layer.transitions.end(), fromStates.begin(), fromStates.end());
    // One list per state, empty for those without transitions, because Animator indexes this by
    // state without a range check.
    layer.transitionsFrom.resize(layer.states.size());
    for (std::size_t i = layer.anyStateCount; i < layer.transitions.size(); ++i)
        layer.transitionsFrom[layer.transitions[i].from].push_back(static_cast<int>(i));
    return layer;
}

}  // namespace

// Position of the first parameter with exactly this name, or -1. Takes time in proportion to the
// list.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    // A layer out of range answers -1 like an unknown name, so callers have a single failure to
    // handle.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<AnimatorController> ParseAnimatorController(std::string_view json, std::string* error) {
    return ReadContent<AnimatorController>(json, error, [](const Json& root) {
        OnlyMembers(root, "", {"parameters", "clips", "layers", "defaultState", "states", "transitions"});
        AnimatorController controller;
        ReadParameters(root, controller);
        ReadClips(root, controller);
        if (const Json* layers = Find(root, "layers")) {
            // The top-level members describe a single layer, so together with "layers" it would be
            // unclear which of them counts.
            if (Find(root, "states") || Find(root, "transitions") || Find(root, "defaultState"))
                Fail("layers", "comes with top-level states or transitions; use one form");
            if (!layers->is_array() || layers->empty()) Fail("layers", "is not a non-empty array");
            UniqueNames names("layer");
            for (std::size_t i = 0; i < layers->size(); ++i) {
                const std::string path = Item("layers", i);
                OnlyMembers((*layers)[i], path, {"name", "defaultState", "states", "transitions"});
                AnimatorLayer layer = ReadLayer((*layers)[i], path, controller);
                layer.name = Name((*layers)[i], path);
                names.Add(layer.name, Member(path, "name"));
                controller.layers.push_back(std::move(layer));
            }
        } else {
            // The short form: the root serves as the only layer, and the empty path makes faults
            // name the top-level members directly.
            AnimatorLayer layer = ReadLayer(root, "", controller);
            layer.name = "Base";
            controller.layers.push_back(std::move(layer));
        }
        return controller;
    });
}

// Gives a constant object that several animators can share, since playback state lives in
// Animator. Returns null when the content is bad, with the fault passed on through `error`.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view json, std::string* error) {
    auto parsed = ParseAnimatorController(json, error);
    if (!parsed) return nullptr;
    return std::make_shared<const AnimatorController>(std::move(*parsed));
}

}  // namespace engine
