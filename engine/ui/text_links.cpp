/*
 * Finds the links in rich text and relates them to points on screen. Parsing swaps link tags for
 * control-byte marks, lets `StripRichText` drop the other tags, then counts code points between
 * the marks, so link ranges are in characters rather than bytes. Hit testing goes from a point to
 * a grid cell, then to a character index, then to a link; the centre lookup goes from an index to
 * a cell and then to a point. Both use the same cell layout, so they agree on where lines wrap.
 */
#include "engine/ui/text_links.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace engine {
namespace {

// Marks that stand in for link tags while the text is stripped. Raw copies of these bytes in the
// input are dropped, so they cannot pass for tags.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';

// Only `text` is lower-cased, so `prefix` must already be in lower case. The cast is needed
// because `std::tolower` is undefined for negative `char` values.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits tell them from lead bytes
// and ASCII.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// Code points of `plain`, each as its byte range.
std::vector<std::string_view> Characters(std::string_view plain) {
    // The views point into `plain`, so the caller must keep that string alive while using them.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < plain.size();) {
        std::size_t n = 1;
        while (i + n < plain.size() && IsContinuation(plain[i + n]))
            ++n;
        out.push_back(plain.substr(i, n));
        i += n;
    }
    return out;
}

/// Grid cell (column, line) of every character of the plain text; "\n" gets the cell where it stands.
std::vector<std::pair<int, int>> Cells(const std::vector<std::string_view>& chars, float width, TextGridLayout layout) {
    std::vector<std::pair<int, int>> cells;
    cells.reserve(chars.size());
    // At least one column, so a rectangle narrower than a character still advances; a width of 95
    // with cells of 10 gives 9.
    const int columns = layout.charWidth > 0 ? std::max(1, static_cast<int>(std::floor(width / layout.charWidth))) : 1;
    int column = 0, line = 0;
    for (std::string_view c : chars) {
        if (c == "\n") {
            cells.emplace_back(column, line);
            column = 0;
            ++line;
            continue;
        }
        // Wrapping waits for the next visible character, so a break after a full line adds no
        // empty line. With 3 columns, the break in "abc\nd" takes (3, 0) and d lands at (0, 1),
        // just as it does in "abcd".
        if (column >= columns) {
            column = 0;
            ++line;
        }
        cells.emplace_back(column++, line);
    }
    return cells;
}

}  // namespace

std::vector<TextLink> ParseTextLinks(std::string_view richText) {
    // Link tags become marks, the other tags go as the label strips them, and the marks then give the ranges.
    std::string marked;
    marked.reserve(richText.size());
    for (std::size_t i = 0; i < richText.size();) {
        const char c = richText[i];
        if (c == kOpen || c == kClose) {
            ++i;
            continue;
        }
        if (c == '<') {
            const std::string_view rest = richText.substr(i);
            const std::size_t end = rest.find('>');
            // Another '<' before the '>' means this one starts no tag, so it is copied as an
            // ordinary character.
            if (end != std::string_view::npos && rest.substr(1, end - 1).find('<') == std::string_view::npos) {
                if (StartsWithIgnoreCase(rest, "<link=")) {
                    // In `<link="a">` the '>' is at 9, so 3 characters are taken from position 6
                    // and the matching quotes then come off.
                    std::string_view id = rest.substr(6, end - 6);
                    if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front())
                        id = id.substr(1, id.size() - 2);
                    marked.push_back(kOpen);
                    marked.append(id);
                    marked.push_back(kOpen);
                    i += end + 1;
                    continue;
                }
                if (StartsWithIgnoreCase(rest, "</link>")) {
                    marked.push_back(kClose);
                    i += 7;
                    continue;
                }
            }
        }
        marked.push_back(c);
        ++i;
    }
    const std::string plain = StripRichText(marked);
    std::vector<TextLink> links;
    std::optional<TextLink> open;
    std::size_t count = 0;
    for (std::size_t i = 0; i < plain.size();) {
        if (plain[i] == kOpen) {
            // The id lies between two open marks and is jumped over whole, so its characters are
            // not counted as shown text.
            const std::size_t close = plain.find(kOpen, i + 1);
            if (open) links.push_back(*open);
            // For `ab<link=x>cd</link>` the link starts with `count` at 2 and grows to length 2.
            open = TextLink{plain.substr(i + 1, close - i - 1), count, 0};
            i = close == std::string::npos ? plain.size() : close + 1;
            continue;
        }
        if (plain[i] == kClose) {
            if (open) links.push_back(*open);
            open.reset();
            ++i;
            continue;
        }
        if (!IsContinuation(plain[i])) {
            ++count;
            if (open) ++open->length;
        }
        ++i;
    }
    if (open) links.push_back(*open);
    return links;
}

int FindIntersectingLink(const UIText& text, const UIRect& rect, Vec2 screenPoint, TextGridLayout layout) {
    const ScreenRect area = rect.Screen();
    if (!area.Contains(screenPoint) || layout.charWidth <= 0 || layout.lineHeight <= 0) return -1;
    const std::vector<TextLink> links = ParseTextLinks(text.text());
    if (links.empty()) return -1;
    const std::string plain = text.PlainText();
    const std::vector<std::string_view> chars = Characters(plain);
    const auto cells = Cells(chars, area.size.x, layout);
    const int column = static_cast<int>(std::floor((screenPoint.x - area.min.x) / layout.charWidth));
    // Screen y grows upwards here, so lines are counted down from the top edge.
    const int line = static_cast<int>(std::floor((area.max().y - screenPoint.y) / layout.lineHeight));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A line break holds a cell but shows nothing, so a point there hits no link.
        if (cells[i] != std::pair{column, line} || chars[i] == "\n") continue;
        for (std::size_t l = 0; l < links.size(); ++l)
            if (i >= links[l].first && i < links[l].first + links[l].length) return static_cast<int>(l);
        return -1;
    }
    return -1;
}

Vec2 CharacterCentre(const UIText& text, const UIRect& rect, std::size_t index, TextGridLayout layout) {
    const ScreenRect area = rect.Screen();
    const Vec2 topLeft{area.min.x, area.max().y};
    const std::string plain = text.PlainText();
    const std::vector<std::string_view> chars = Characters(plain);
    if (index >= chars.size()) return topLeft;
    const auto cell = Cells(chars, area.size.x, layout)[index];
    // Half a cell is added to reach the middle: with the default layout, character 0 is 5 right of
    // the corner and 10 below it.
    return {topLeft.x + (static_cast<float>(cell.first) + 0.5f) * layout.charWidth,
            topLeft.y - (static_cast<float>(cell.second) + 0.5f) * layout.lineHeight};
}

}  // namespace engine
