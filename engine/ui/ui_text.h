#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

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

private:
    std::string text_;
    Color color_ = Color::White();
};

/// Removes the rich-text tags the front end understands: b, i, u, s, color, size, alpha, mark, font, material,
/// sup, sub, align, link, as `<name>`, `<name=value>` or `</name>` (names in either case). Anything else in angle
/// brackets, like "a < b" or "<3", stays as written. A `<noparse>` ... `</noparse>` span keeps its content verbatim.
std::string StripRichText(std::string_view text);

}  // namespace engine
