#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

/// Where lines sit in a label's rect: vertical band, then horizontal place.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// A label. The text is kept exactly as set, rich-text tags (`<color=#67DDFF>`, `<size=+10>`, `<b>` ...) and line
/// breaks included, since that is what the front end draws; `PlainText()` is what a reader sees.
class UIText : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// The text without its rich-text tags.
    std::string PlainText() const;

    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    /// Base font size in points; `<size>` tags in the text scale from it. Sizes below 1 (and NaN) are refused.
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) {
        if (size >= 1) fontSize_ = size;
    }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
    /// True: lines wrap at the rect's width; false: they overflow it.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    /// True: a text too long for the rect is drawn smaller, down to `minFontSize`, so that it fits (`<size>` tags
    /// shrink with it); one that fits keeps `fontSize`. False: it is drawn at `fontSize` whatever its length.
    bool bestFit() const { return bestFit_; }
    void SetBestFit(bool bestFit) { bestFit_ = bestFit; }
    /// The smallest size best fit may shrink to; sizes below 1 (and NaN) are refused.
    float minFontSize() const { return minFontSize_; }
    void SetMinFontSize(float size) {
        if (size >= 1) minFontSize_ = size;
    }

private:
    std::string text_;
    Color color_ = Color::White();
    float fontSize_ = 14;
    TextAlignment alignment_ = TextAlignment::UpperLeft;
    bool wrap_ = true;
    bool bestFit_ = false;
    float minFontSize_ = 10;
};

/// Removes the rich-text tags the front end understands: b, i, u, s, color, size, alpha, mark, font, material,
/// sup, sub, align, link, as `<name>`, `<name=value>` or `</name>` (names in either case). Anything else in angle
/// brackets, like "a < b" or "<3", stays as written. A `<noparse>` ... `</noparse>` span keeps its content verbatim.
std::string StripRichText(std::string_view text);

}  // namespace engine
