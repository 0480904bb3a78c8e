/*
 * Turns JSON text into a checked Timeline whose marks are in time order, which TimelinePlayer
 * relies on for its search and its forward walk. ParseTimeline runs its reader inside ReadContent,
 * so the first problem ends the reading and its message goes to the caller; LoadTimeline wraps the
 * same result in a shared pointer, null on failure.
 */
#include "engine/animation/timeline.h"

#include <algorithm>

#include "engine/animation/content_reader.h"

namespace engine {

using namespace content_reader;

std::optional<Timeline> ParseTimeline(std::string_view json, std::string* error) {
    return ReadContent<Timeline>(json, error, [](const Json& root) {
        OnlyMembers(root, "", {"duration", "marks"});
        Timeline timeline;
        timeline.duration = static_cast<float>(Number(root, "", "duration", 0, true));
        // Checked after narrowing to float, so a tiny value such as 1e-60 that becomes zero is
        // refused too; looping playback subtracts this length per pass and needs it positive.
        if (!(timeline.duration > 0)) Fail("duration", "must be above zero seconds");
        const Json& marks = Array(root, "", "marks", false);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const std::string path = Item("marks", i);
            OnlyMembers(marks[i], path, {"time", "operation", "receiver", "int", "float", "string"});
            TimelineMark mark;
            mark.time = static_cast<float>(Number(marks[i], path, "time", 0, true));
            if (mark.time < 0) Fail(Member(path, "time"), "is below zero");
            if (mark.time > timeline.duration)
                Fail(Member(path, "time"), "is after the end (" + std::to_string(timeline.duration) + " s)");
            mark.operation = Name(marks[i], path, "operation");
            mark.receiver = Text(marks[i], path, "receiver", false);
            ReadArgument(marks[i], path, mark);
            timeline.marks.push_back(std::move(mark));
        }
        // Sorting waits until the loop is done, so error paths keep the indices of the content.
        std::stable_sort(timeline.marks.begin(), timeline.marks.end(),
                         [](const TimelineMark& a, const TimelineMark& b) { return a.time < b.time; });
        return timeline;
    });
}

std::shared_ptr<const Timeline> LoadTimeline(std::string_view json, std::string* error) {
    auto parsed = ParseTimeline(json, error);
    if (!parsed) return nullptr;
    return std::make_shared<const Timeline>(std::move(*parsed));
}

}  // namespace engine
