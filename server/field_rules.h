#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/platform/date_time.h"

namespace vexor::server {

inline constexpr std::size_t kMaxUserNameCharacters = 64;
inline constexpr std::size_t kMaxSummaryCharacters = 8192;

/// Text of 1 to `maxCharacters` characters (code points) of well-formed UTF-8 without control characters. Such
/// text is stored and answered exactly as given.
bool IsCleanText(std::string_view text, std::size_t maxCharacters);

/// A user name: clean text of at most 64 characters.
inline bool IsValidUserName(std::string_view name) {
    return IsCleanText(name, kMaxUserNameCharacters);
}

/// Decimal digits only (no sign, no blanks), as a number in [min, max].
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max);

/// A birth date as "yyyy-MM-dd": a real date from the year 1800 on, not after `today`.
std::optional<engine::DateTime> ParseBirthDate(std::string_view text, engine::DateTime today);

/// A character id such as "VXR_ASTRA": 1 to 64 letters, digits and '_'.
bool IsValidCharacterId(std::string_view id);

/// A game-services account id: 1 to 128 printable ASCII characters without blanks.
bool IsValidAccountId(std::string_view id);

/// The game ids scores are sent under: the three city levels with their boss slots (1-12), the kart race (13),
/// the colosseum (14), the hill race (15) and the three gym games (17-19).
bool IsKnownGameId(std::int64_t gameId);

}  // namespace vexor::server
