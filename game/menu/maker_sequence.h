#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexor {

/// The five unlabelled buttons of the options panel's hidden sequence.
enum class MakerPress { UP, DOWN, LEFT, RIGHT, DONE };

std::string_view ToString(MakerPress press);

/// The ten presses that switch maker mode on, the last of them on done.
struct MakerSequence {
    static constexpr std::size_t kLength = 10;
    std::array<MakerPress, kLength> presses{};

    /// Reads "UP,DOWN,...,DONE": exactly ten names of `MakerPress` separated by commas (spaces allowed around
    /// them), the last "DONE". On failure answers nothing and, when `error` is given, says why.
    static std::optional<MakerSequence> Parse(std::string_view text, std::string* error = nullptr);
    /// The sequence this build was configured with (the VEXOR_MAKER_SEQUENCE build setting); nothing when the
    /// setting is unusable, which `BuiltinError` then explains.
    static const std::optional<MakerSequence>& Builtin();
    static const std::string& BuiltinError();
};

}  // namespace vexor
