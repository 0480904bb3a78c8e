#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The URL-safe base64 alphabet ('-' and '_' for '+' and '/') without '=' padding.
std::string Base64UrlEncode(std::span<const std::uint8_t> bytes);
std::string Base64UrlEncode(std::string_view text);

/// Reads only the canonical form `Base64UrlEncode` writes: the URL-safe alphabet, no padding, no blanks, and zero
/// bits after the last whole byte. Nothing for anything else, so one byte string has exactly one accepted text.
std::optional<std::vector<std::uint8_t>> Base64UrlDecode(std::string_view text);

}  // namespace engine
