#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// The sayings the scene curtain shows (`content/data/curtain_quotes.json`).
class CurtainQuotes {
public:
    /// Longest quote, in characters: the curtain shows it on one or two lines.
    static constexpr std::size_t kMaxCharacters = 120;

    /// Reads {"description": ..., "quotes": [...]}: an object with a "quotes" list of 1 to 100 texts, each valid
    /// UTF-8, not blank, without line breaks, at most `kMaxCharacters` characters, no two alike; no other members.
    /// Nothing, with the first fault in `error`, otherwise.
    static std::optional<CurtainQuotes> FromJson(std::string_view json, std::string* error = nullptr);
    /// The quotes built into the game.
    static const CurtainQuotes& Builtin();

    const std::vector<std::string>& quotes() const { return quotes_; }

private:
    std::vector<std::string> quotes_;
};

}  // namespace vexor
