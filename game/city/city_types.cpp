/*
 * Parses the id out of an object name strictly: the whole text after the first underscore must be
 * one int, so "Enemy_12b", "A_1_2" and "Enemy_" give none.
 */
#include "game/city/city_types.h"

#include <charconv>

namespace vexor {

std::optional<int> IdFromName(std::string_view name) {
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    const std::string_view digits = name.substr(underscore + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

}  // namespace vexor
