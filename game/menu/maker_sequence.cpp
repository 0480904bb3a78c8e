/*
 * Turns comma-separated text into a fixed array of ten presses, or into a reason why it cannot.
 * Parse takes one item at a time and matches it against the names ToString gives, so both
 * directions share one spelling. Setting runs it once on the build's text, and Builtin and
 * BuiltinError hand out the two halves of that result.
 */
#include "game/menu/maker_sequence.h"

#ifndef VEXOR_MAKER_SEQUENCE
#error "VEXOR_MAKER_SEQUENCE (the hidden ten-press sequence) must be set by the build"
#endif

namespace vexor {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<MakerPress> PressNamed(std::string_view name) {
    for (MakerPress p : {MakerPress::UP, MakerPress::DOWN, MakerPress::LEFT, MakerPress::RIGHT, MakerPress::DONE})
        if (ToString(p) == name) return p;
    return std::nullopt;
}

struct BuiltinSetting {
    std::optional<MakerSequence> sequence;
    std::string error;
};

// Parsed on the first call and kept until the program ends, so the references handed out stay
// valid and describe the same parse.
const BuiltinSetting& Setting() {
    static const BuiltinSetting setting = [] {
        BuiltinSetting s;
        s.sequence = MakerSequence::Parse(VEXOR_MAKER_SEQUENCE, &s.error);
        return s;
    }();
    return setting;
}

}  // namespace

std::string_view ToString(MakerPress press) {
    switch (press) {
        case MakerPress::UP:
            return "UP";
        case MakerPress::DOWN:
            return "DOWN";
        case MakerPress::LEFT:
            return "LEFT";
        case MakerPress::RIGHT:
            return "RIGHT";
        case MakerPress::DONE:
            return "DONE";
    }
    return {};
}

std::optional<MakerSequence> MakerSequence::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<MakerSequence> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    MakerSequence sequence;
    std::size_t count = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        const auto press = PressNamed(item);
        if (!press) return fail("unknown press \"" + std::string(item) + "\" (UP, DOWN, LEFT, RIGHT or DONE)");
        // Tested before the write, so an eleventh valid name cannot run past the array.
        if (count == kLength) return fail("more than ten presses");
        sequence.presses[count++] = *press;
        // No comma means this was the last item. A trailing comma, as in "DONE,", leaves an empty
        // item for the next round, which fails as an unknown press.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (count != kLength) return fail(std::to_string(count) + " presses instead of ten");
    if (sequence.presses.back() != MakerPress::DONE) return fail("the last press must be DONE");
    return sequence;
}

const std::optional<MakerSequence>& MakerSequence::Builtin() {
    return Setting().sequence;
}

const std::string& MakerSequence::BuiltinError() {
    return Setting().error;
}

}  // namespace vexor
