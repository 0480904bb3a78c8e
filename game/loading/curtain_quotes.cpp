/*
 * Parses the curtain's quote list from JSON and accepts it only as a whole: the first broken rule
 * ends the parse with a message naming the quote by its zero-based index. Builtin runs the
 * embedded list through the same type and keeps the result for the life of the program.
 */
#include "game/loading/curtain_quotes.h"

#include <nlohmann/json.hpp>
#include <set>

#include "game/core/content_check.h"

namespace vexor {

namespace embedded {
extern const char* const curtain_quotes_json;
}

namespace {

constexpr std::size_t kMaxQuotes = 100;

/// Characters of valid UTF-8 text; nothing for a text that is not valid UTF-8.
std::optional<std::size_t> CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0x80 fits no pattern and gives 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // Keeps the loop below inside the text: a three-byte lead at index 4 of 6 bytes would need
        // 7.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
        i += length;
    }
    return count;
}

}  // namespace

std::optional<CurtainQuotes> CurtainQuotes::FromJson(std::string_view json, std::string* error) {
    using content::Fail;
    // The false turns exceptions off, so malformed JSON comes back as a discarded value, tested
    // before anything is read from it.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "curtain quotes: must be a JSON object");
        return std::nullopt;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "quotes" && key != "description") {
            Fail(error, "curtain quotes: unknown member \"" + key + "\"");
            return std::nullopt;
        }
    }
    const auto list = doc.find("quotes");
    // The end test comes first because the later ones dereference the iterator.
    if (list == doc.end() || !list->is_array() || list->empty() || list->size() > kMaxQuotes) {
        Fail(error, "curtain quotes: \"quotes\" must list 1 to " + std::to_string(kMaxQuotes) + " texts");
        return std::nullopt;
    }
    CurtainQuotes quotes;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string where = "curtain quotes: quote " + std::to_string(i);
        const auto& item = (*list)[i];
        if (!item.is_string()) {
            Fail(error, where + " is not a text");
            return std::nullopt;
        }
        const std::string text = item.get<std::string>();
        const auto characters = CountCharacters(text);
        if (!characters) {
            Fail(error, where + " is not valid UTF-8");
            return std::nullopt;
        }
        // An empty text is refused here too, since the first search then finds nothing.
        if (text.find_first_not_of(" \t") == std::string::npos || text.find_first_of("\r\n") != std::string::npos) {
            Fail(error, where + " must be one line of text");
            return std::nullopt;
        }
        // Counts characters, not bytes: 120 two-byte letters take 240 bytes and still pass.
        if (*characters > kMaxCharacters) {
            Fail(error, where + " has " + std::to_string(*characters) + " characters; at most " +
                            std::to_string(kMaxCharacters) + " fit the curtain");
            return std::nullopt;
        }
        // Compares exact bytes, so quotes differing only in case or a trailing space count as
        // different.
        if (!seen.insert(text).second) {
            Fail(error, where + " repeats an earlier quote");
            return std::nullopt;
        }
        quotes.quotes_.push_back(text);
    }
    return quotes;
}

const CurtainQuotes& CurtainQuotes::Builtin() {
    // Parsed once, on the first call; the returned reference stays valid afterwards.
    static const CurtainQuotes quotes =
        content::ParseBuiltin<CurtainQuotes>(embedded::curtain_quotes_json, "curtain quote list");
    return quotes;
}

}  // namespace vexor
