#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class UIRect;
class UIText;

/// A link in a label's rich text: `<link="id">shown words</link>` (or `<link=id>`), placed by its plain-text
/// characters (UTF-8 code points, tags not counted).
struct TextLink {
    std::string id;
    std::size_t first = 0;   ///< first character of the shown words
    std::size_t length = 0;  ///< characters of the shown words
    bool operator==(const TextLink&) const = default;
};

/// The links of `richText`, in order. A link left open runs to the end of the text; links do not nest (an
/// opening tag inside a link closes the one before); a closing tag outside a link is ignored.
std::vector<TextLink> ParseTextLinks(std::string_view richText);

/// How a label's characters sit in its rectangle when no font is at hand: a grid of equal cells from the
/// rectangle's top-left corner, a line per "\n", and a new line when the next character would cross the right
/// edge. The front end, which knows the font, may give better numbers; the headless runtime uses these.
struct TextGridLayout {
    float charWidth = 10;
    float lineHeight = 20;
};

/// The index in `links` of the link whose characters are under `screenPoint` in `text` laid out in `rect`, or -1.
int FindIntersectingLink(const UIText& text, const UIRect& rect, Vec2 screenPoint, TextGridLayout layout = {});
/// The screen-space centre of character `index` of the label's plain text under the same layout (for tests and
/// the journey runner, which tap a link by its words); the rectangle's top-left when out of range.
Vec2 CharacterCentre(const UIText& text, const UIRect& rect, std::size_t index, TextGridLayout layout = {});

}  // namespace engine
