/*
 * Decides whether a single text or number is acceptable, and for whole numbers and birth dates
 * hands back the parsed value. The functions share no state and signal a refusal by false or an
 * empty optional, without a reason. Free text is walked code point by code point through two local
 * helpers, while ids are tested byte by byte.
 */
#include "server/field_rules.h"

#include <algorithm>
#include <cctype>

namespace vexor::server {
namespace {

/// The code point starting at `text[*at]`, moving `*at` past it; nothing for a malformed sequence (overlong
/// forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t* at) {
    const auto lead = static_cast<unsigned char>(text[*at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++*at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (*at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[*at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // `min` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte sequence must
    // reach. `*at` moves only after this test.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    *at += length;
    return value;
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool IsCleanText(std::string_view text, std::size_t maxCharacters) {
    if (text.empty()) return false;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = NextCodePoint(text, &at);
        if (!c || IsControl(*c) || ++count > maxCharacters) return false;
    }
    return true;
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    // Eighteen digits reach at most 999999999999999999, which fits in 64 signed bits, so the loop
    // cannot overflow. Leading zeros count towards the 18.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::optional<engine::DateTime> ParseBirthDate(std::string_view text, engine::DateTime today) {
    if (text.size() != 10) return std::nullopt;
    const auto date = engine::DateTime::Parse(text);
    if (!date || date->Year() < 1800 || *date > today) return std::nullopt;
    return date;
}

bool IsValidCharacterId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool IsValidAccountId(std::string_view id) {
    // Bytes from 0x80 up fail whether `char` is signed (then negative) or unsigned (then above
    // 0x7E).
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool IsKnownGameId(std::int64_t gameId) {
    return (gameId >= 1 && gameId <= 15) || (gameId >= 17 && gameId <= 19);
}

}  // namespace vexor::server
