#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/named_event.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Int, Float, Bool };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    /// The default value: 0/1 for bools and triggers (a trigger set from the start).
    float defaultValue = 0;
};

/// A timed call of a clip: `function` at `time` seconds into the clip, with an optional argument.
struct AnimatorClipEvent : EventArguments {
    float time = 0;
    std::string function;
};

struct AnimatorClip {
    std::string name;
    float length = 0;  ///< Seconds; above zero.
    bool loop = false;
    std::vector<AnimatorClipEvent> events;  ///< Sorted by time (stable for equal times).
};

struct AnimatorState {
    std::string name;
    int clip = 0;  ///< Index into the controller's clips.
    float speed = 1;
};

enum class AnimatorConditionMode { Greater, Less, Equals, NotEquals, If, IfNot };

struct AnimatorCondition {
    int parameter = 0;  ///< Index into the controller's parameters.
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  ///< A state of the layer, or any state.
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  ///< Normalised time of the source state.
    float duration = 0;  ///< Seconds of cross-fade; 0 switches at once.
    /// Whether an any-state transition may start the state it leads to while that state plays.
    bool canTransitionToSelf = false;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  ///< Any-state ones first, then in content order.
    /// How many of `transitions` are any-state ones; then, for each state, the indices of those leaving it.
    std::size_t anyStateCount = 0;
    std::vector<std::vector<int>> transitionsFrom;
};

/// A state machine as content, shared by every animator built from it.
///
/// JSON: {"parameters": [{"name", "type": "trigger"|"int"|"float"|"bool", "default"}],
///        "clips": [{"name", "length", "loop", "events": [{"time", "function", "int"|"float"|"string"}]}],
///        "layers": [{"name", "defaultState", "states": [{"name", "clip", "speed"}],
///                    "transitions": [{"from": "<state>"|"*", "to", "conditions": [{"parameter",
///                    "mode": "greater"|"less"|"equals"|"notEquals"|"if"|"ifNot", "threshold"}], "exitTime",
///                    "duration", "canTransitionToSelf"}]}]}
/// Without "layers", "defaultState", "states" and "transitions" at the top make the one layer "Base". A transition
/// has an exit time when "exitTime" is given; one without exit time needs a condition. The default state is the
/// first when not named.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorClip> clips;
    std::vector<AnimatorLayer> layers;

    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
};

/// Reads and checks a controller. Nothing, with the first fault naming its field ("layers[0].transitions[2].to:
/// no state \"Run\""), for bad content: unknown members' types, unknown states, clips or parameters, duplicate
/// names, non-finite or out-of-range numbers, events outside their clip, conditions that do not suit their
/// parameter's type.
std::optional<AnimatorController> ParseAnimatorController(std::string_view json, std::string* error);
/// The same, shared, for animators to hold.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view json, std::string* error);

}  // namespace engine
