/*
 * Strips rich-text tags in one pass from left to right. At a '<', StripRichText asks TagLength
 * whether a known tag starts there, then skips the whole tag or copies the one character and moves
 * on. The verbatim flag, flipped by noparse tags, switches the other tags off in between.
 */
#include "engine/ui/ui_text.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

constexpr std::array<std::string_view, 14> kTags = {"b",    "i",    "u",        "s",   "color", "size",  "alpha",
                                                    "mark", "font", "material", "sup", "sub",   "align", "link"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative char values, which UTF-8
    // bytes can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/// The length of the tag starting at `text[0]` ('<'), or 0 when it is not a tag in `names`.
template <class Names>
std::size_t TagLength(std::string_view text, const Names& names) {
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(1, close - 1);
    // Another '<' before the '>' makes this one plain text: in "< <b>x" the first stays and <b> is
    // found later.
    if (inner.find('<') != std::string_view::npos) return 0;
    const bool closing = !inner.empty() && inner.front() == '/';
    if (closing) inner.remove_prefix(1);
    std::string_view name = inner;
    // The name ends at '=', so "<size=+10>" is looked up as "size" and yields length 10.
    if (const std::size_t eq = inner.find('='); eq != std::string_view::npos) {
        if (closing) return 0;  // "</color=...>" is not a tag
        name = inner.substr(0, eq);
    }
    for (std::string_view known : names)
        if (EqualsIgnoreCase(name, known)) return close + 1;
    return 0;
}

}  // namespace

std::string StripRichText(std::string_view text) {
    static constexpr std::array<std::string_view, 1> kNoParse = {"noparse"};
    std::string out;
    out.reserve(text.size());
    bool verbatim = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::string_view rest = text.substr(i);
            // An opening tag counts only outside a span and a closing one only inside, so a stray
            // "</noparse>" is copied as text.
            if (const std::size_t n = TagLength(rest, kNoParse);
                n && (verbatim == (rest.size() > 1 && rest[1] == '/'))) {
                verbatim = !verbatim;
                i += n;
                continue;
            }
            if (!verbatim)
                if (const std::size_t n = TagLength(rest, kTags)) {
                    i += n;
                    continue;
                }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string UIText::PlainText() const {
    return StripRichText(text_);
}

}  // namespace engine
