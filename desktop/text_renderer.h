#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/rich_text.h"

namespace desktop {

/// A label drawn into pixels: RGBA rows from the top, premultiplied by nothing.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Draws rich text with TrueType fonts (a regular and a bold face), caching one open font per pixel size.
/// Needs the font library initialised (`TTF_Init`) for its whole life.
class TextRenderer {
public:
    TextRenderer(std::string regularPath, std::string boldPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// False when the regular face cannot be opened; `error()` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    /// Lays out and draws `text` at `scale` pixels per unit, wrapped at `wrapWidth` units (0: no wrapping), in
    /// `color` unless tags say otherwise, lines aligned within the block by `alignment`. An empty result (0 x 0)
    /// for text with nothing to draw.
    TextImage Render(std::string_view text, engine::Color color, float fontSize, float wrapWidth,
                     engine::TextAlignment alignment, float scale);

    /// The largest font size from `fontSize` down to `minSize` (whole sizes between them) at which `text` fits a box
    /// of `box` units drawn as `Render` would draw it: its lines no taller than the box and, unwrapped, no wider.
    /// `minSize` when even that does not fit.
    float FitSize(std::string_view text, float fontSize, float minSize, float wrapWidth, engine::Vec2 box,
                  float scale);

    /// The advance width of `text` in pixels.
    float Measure(std::string_view text, float pixelSize, bool bold);

private:
    struct Font;
    Font* FontFor(float pixelSize, bool bold);

    std::string regularPath_;
    std::string boldPath_;
    std::string error_;
    std::unordered_map<int, std::unique_ptr<Font>> fonts_;
};

}  // namespace desktop
