#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/named_event.h"

namespace engine {

/// A signal mark of a cut-scene: at `time`, the operation `operation` of the receiver bound under `receiver` (the
/// player's own object when empty), with an optional argument.
struct TimelineMark : EventArguments {
    float time = 0;
    std::string receiver;
    std::string operation;
};

/// A cut-scene as content: its length and its signal marks, sorted by time (stable for equal times).
///
/// JSON: {"duration": <seconds>, "marks": [{"time", "operation", "receiver", "int"|"float"|"string"}]}.
struct Timeline {
    float duration = 0;
    std::vector<TimelineMark> marks;
};

/// Reads and checks a timeline. Nothing, with the first fault naming its field ("marks[1].time: is after the end
/// (12 s)"), for bad content: a duration that is not above zero, non-finite numbers, marks outside the timeline,
/// marks without an operation, more than one argument.
std::optional<Timeline> ParseTimeline(std::string_view json, std::string* error);
std::shared_ptr<const Timeline> LoadTimeline(std::string_view json, std::string* error);

}  // namespace engine
