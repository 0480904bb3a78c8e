/*
 * Turns marked-up text into positioned lines in two steps. Parsing walks the text once and cuts it
 * into runs of constant colour, size and weight; layout then cuts the runs into words, measures
 * them through a callback and packs them into lines. The alignment helpers place the finished
 * block in a box and each line in the block. Nothing here draws or knows about fonts, so the
 * widths are only as good as the callback's.
 */
#include "desktop/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace desktop {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, hence the step through
    // unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// Tags that style nothing here but are markup all the same (they are left out of the drawn text).
bool IsSilentTag(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kNames = {"i",   "u",   "s",        "alpha", "mark", "font",
                                                                "sup", "sub", "material", "align", "link", "noparse"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::optional<float> ParseNumber(std::string_view s) {
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number has to use up the whole text, so "12px" gives nothing rather than 12.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

/// The size a `<size=...>` value gives on top of `current` (relative to `base` for percentages).
std::optional<float> ParseSize(std::string_view value, float current, float base) {
    if (value.empty()) return std::nullopt;
    if (value.back() == '%') {
        auto pct = ParseNumber(value.substr(0, value.size() - 1));
        if (!pct) return std::nullopt;
        // Percentages go by the base size and not the enclosing tag: with base 20, "150%" is 30
        // even inside a size of 40.
        return base * *pct / 100.0f;
    }
    if (value.front() == '+' || value.front() == '-') {
        // The sign is cut off and applied by hand because from_chars refuses a leading plus. At a
        // current size of 14, "+4" gives 18 and "-4" gives 10.
        auto delta = ParseNumber(value.substr(1));
        if (!delta) return std::nullopt;
        return current + (value.front() == '+' ? *delta : -*delta);
    }
    return ParseNumber(value);
}

struct Style {
    engine::Color color;
    float size;
    bool bold;
};

}  // namespace

// Colour and size are stacks that start with the base values, and bold is a depth count. Text
// gathers in `pending` and has to be flushed before any of the three changes, or it would take on
// the new style.
std::vector<TextRun> ParseRichText(std::string_view text, engine::Color baseColor, float baseSize) {
    std::vector<TextRun> runs;
    std::vector<engine::Color> colors{baseColor};
    std::vector<float> sizes{baseSize};
    int bold = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        // Equal neighbours are joined, so "a<b></b>b" comes out as the single run "ab".
        if (!runs.empty() && runs.back().color == colors.back() && runs.back().size == sizes.back() &&
            runs.back().bold == (bold > 0)) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, colors.back(), sizes.back(), bold > 0});
        }
        pending.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        // A "<" with no ">" after it can't start a tag, so the rest of the text is taken
        // literally.
        if (close == std::string_view::npos) {
            pending += text.substr(i);
            break;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        const bool closing = !tag.empty() && tag.front() == '/';
        if (closing) tag.remove_prefix(1);
        const std::size_t eq = tag.find('=');
        const std::string name = Lower(tag.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);

        bool known = true;
        if (name == "color" && closing) {
            flush();
            // The base colour stays at the bottom, so a stray closing tag changes nothing and
            // back() is valid throughout.
            if (colors.size() > 1) colors.pop_back();
        } else if (name == "color" && eq != std::string_view::npos) {
            flush();
            auto color = engine::Color::FromHex(value);
            // An unreadable colour repeats the current one, so that its closing tag pops this
            // entry and not an outer tag's.
            colors.push_back(color ? *color : colors.back());
        } else if (name == "size" && closing) {
            flush();
            if (sizes.size() > 1) sizes.pop_back();
        } else if (name == "size" && eq != std::string_view::npos) {
            flush();
            auto size = ParseSize(value, sizes.back(), baseSize);
            // Unreadable sizes and those below 1 repeat the current size, again to keep opening
            // and closing tags paired.
            sizes.push_back(size && *size >= 1 ? *size : sizes.back());
        } else if (name == "b" && eq == std::string_view::npos) {
            flush();
            // Counting depth keeps "c" bold in "<b>a<b>b</b>c</b>"; the floor at zero stops a
            // stray "</b>" from cancelling a later "<b>".
            bold = closing ? std::max(0, bold - 1) : bold + 1;
        } else if (!IsSilentTag(name)) {
            known = false;
        }
        if (!known) {
            // Only the "<" becomes text and scanning resumes right behind it, so a real tag
            // further on is still found: in "a < b <b>x</b>" the first bracket is drawn and the x
            // is bold.
            pending += '<';
            ++i;
            continue;
        }
        i = close + 1;
    }
    flush();
    return runs;
}

namespace {

// Gathers the pieces of one line and moves them into the layout on End, which also keeps the
// block's width and height up to date. It holds references, so the layout and the callback have to
// outlive it.
struct LineBuilder {
    TextLayout& layout;
    const MeasureText& measure;
    TextLine line;
    float lastSize = 14;

    void Add(std::string_view text, const TextRun& run) {
        if (text.empty()) return;
        const float width = measure(text, run.size, run.bold);
        if (!line.pieces.empty()) {
            TextPiece& last = line.pieces.back();
            if (last.color == run.color && last.size == run.size && last.bold == run.bold) {
                last.text += text;
                // The joined text is measured afresh, since kerning can make it differ from the
                // sum of its parts.
                last.width = measure(last.text, last.size, last.bold);
                line.width = last.x + last.width;
                Grow(run.size);
                return;
            }
        }
        line.pieces.push_back({std::string(text), run.color, run.size, run.bold, line.width, width});
        line.width += width;
        Grow(run.size);
    }
    // Height and ascent follow the largest size on the line: 20 gives a height of 24 and an ascent
    // of 19, and a later 10 changes only `lastSize`.
    void Grow(float size) {
        lastSize = size;
        if (size * 1.2f > line.height) {
            line.height = size * 1.2f;
            line.ascent = size * 0.95f;
        }
    }
    void End() {
        if (line.height == 0) {
            line.height = lastSize * 1.2f;
            line.ascent = lastSize * 0.95f;
        }
        // Trailing spaces take no room at the end of a line.
        while (!line.pieces.empty() && !line.pieces.back().text.empty() && line.pieces.back().text.back() == ' ') {
            TextPiece& last = line.pieces.back();
            last.text.pop_back();
            last.width = last.text.empty() ? 0 : measure(last.text, last.size, last.bold);
            if (last.text.empty()) line.pieces.pop_back();
            // A run of spaces may span pieces, so the width is worked out again from whichever
            // piece is now last.
            line.width = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().width;
        }
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
        layout.lines.push_back(std::move(line));
        line = TextLine{};
    }
};

}  // namespace

TextLayout LayoutText(const std::vector<TextRun>& runs, float wrapWidth, const MeasureText& measure) {
    TextLayout layout;
    LineBuilder builder{layout, measure, {}, runs.empty() ? 14.0f : runs.front().size};
    for (const TextRun& run : runs) {
        builder.lastSize = run.size;
        std::string_view rest = run.text;
        while (!rest.empty()) {
            if (rest.front() == '\n') {
                // The line break counts towards the height in its own run's size, even when the
                // line has no text.
                builder.Grow(run.size);
                builder.End();
                rest.remove_prefix(1);
                continue;
            }
            // The next word with the spaces after it.
            std::size_t end = 0;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n')
                ++end;
            while (end < rest.size() && rest[end] == ' ')
                ++end;
            const std::string_view word = rest.substr(0, end);
            // A line with nothing on it is never ended here, so a word wider than the wrap width
            // still gets placed and the loop moves on.
            if (wrapWidth > 0 && builder.line.width > 0) {
                std::string_view visible = word;
                while (!visible.empty() && visible.back() == ' ')
                    visible.remove_suffix(1);
                // Trailing spaces are left out of the test: with 60 used of 100, a word 40 wide
                // fits whatever spaces follow it.
                if (builder.line.width + measure(visible, run.size, run.bold) > wrapWidth) builder.End();
            }
            builder.Add(word, run);
            rest.remove_prefix(end);
        }
    }
    // The last line has no break to end it. With no runs at all this still yields one empty line,
    // 16.8 high from the size of 14.
    builder.End();
    return layout;
}

// Relies on the alignment values counting left to right, then top to bottom. Value 0 gives column
// 0 and band 0, so all the spare height goes below the block, because y points up; value 4 halves
// the spare room both ways.
engine::Vec2 AlignBlock(engine::TextAlignment alignment, engine::Vec2 boxMin, engine::Vec2 boxSize,
                        engine::Vec2 blockSize) {
    const int index = static_cast<int>(alignment);
    const int column = index % 3;  // left, centre, right
    const int band = index / 3;    // upper, middle, lower
    const float x = boxMin.x + (boxSize.x - blockSize.x) * (column * 0.5f);
    const float y = boxMin.y + (boxSize.y - blockSize.y) * ((2 - band) * 0.5f);
    return {x, y};
}

float AlignLine(engine::TextAlignment alignment, float blockWidth, float lineWidth) {
    const int column = static_cast<int>(alignment) % 3;
    return (blockWidth - lineWidth) * (column * 0.5f);
}

}  // namespace desktop
