#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_text.h"

namespace desktop {

/// A stretch of text drawn in one colour, size and weight.
struct TextRun {
    std::string text;
    engine::Color color;
    float size = 14;
    bool bold = false;
};

/// Splits a label's rich text into runs. Understood: `<color=#RRGGBB>` / `#RRGGBBAA` / `#RGB` and `</color>`,
/// `<size=N>`, `<size=+N>`, `<size=-N>`, `<size=N%>` and `</size>`, `<b>` and `</b>`; tags open and close as a
/// stack, so a closing tag restores what was in force before. The other tags `StripRichText` knows are left out;
/// anything else in angle brackets is text. Line breaks stay in the runs' text.
std::vector<TextRun> ParseRichText(std::string_view text, engine::Color baseColor, float baseSize);

/// A piece of a laid-out line: a run's text that fits on it, at `x` from the line's start.
struct TextPiece {
    std::string text;
    engine::Color color;
    float size = 14;
    bool bold = false;
    float x = 0;
    float width = 0;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;
    float height = 0;  ///< The tallest piece's line height.
    float ascent = 0;  ///< Where the baseline sits below the line's top, for the tallest piece.
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;
    float height = 0;
};

/// Measures text: its advance width at a size and weight.
using MeasureText = std::function<float(std::string_view text, float size, bool bold)>;

/// Breaks runs into lines at "\n" and, when `wrapWidth` > 0, at spaces so no line is wider than it (a word wider
/// than a whole line stands on a line of its own). A line's height is 1.2 times its largest size, an empty line
/// that of the size in force.
TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, const MeasureText& measure);

/// Where a block of `blockSize` sits in `box` (lower-left origin, y up) for an alignment: its lower-left corner.
engine::Vec2 AlignBlock(engine::TextAlignment alignment, engine::Vec2 boxMin, engine::Vec2 boxSize,
                        engine::Vec2 blockSize);
/// A line's x offset inside a block `blockWidth` wide.
float AlignLine(engine::TextAlignment alignment, float blockWidth, float lineWidth);

}  // namespace desktop
