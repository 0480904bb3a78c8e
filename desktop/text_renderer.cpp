/*
 * Draws rich text into an RGBA pixel buffer with SDL_ttf. Drawing and size fitting both parse the
 * text, multiply the run sizes by the scale and lay the runs out with the same measuring function,
 * so a fitted size agrees with what is drawn. Measuring and drawing take their fonts from one
 * cache, which fills on demand and lives as long as the renderer.
 */
#include "desktop/text_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace desktop {

// Closes its font when the cache entry goes, which has to happen before the font library is shut
// down.
struct TextRenderer::Font {
    TTF_Font* font = nullptr;
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
};

TextRenderer::TextRenderer(std::string regularPath, std::string boldPath)
    : regularPath_(std::move(regularPath)), boldPath_(std::move(boldPath)) {
    // Opened once just to report a bad path early; the bold face isn't tried here, as FontFor can
    // do without it.
    if (TTF_Font* probe = TTF_OpenFont(regularPath_.c_str(), 12)) {
        TTF_CloseFont(probe);
    } else {
        error_ = "cannot open the font " + regularPath_ + ": " + TTF_GetError();
    }
}

// Defined here because destroying the cache needs the complete Font type, which the header only
// declares.
TextRenderer::~TextRenderer() = default;

TextRenderer::Font* TextRenderer::FontFor(float pixelSize, bool bold) {
    const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 400);
    // Size and weight share one whole number: 24 regular is 48 and 24 bold is 49.
    const int key = size * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    if (bold && !boldPath_.empty()) font->font = TTF_OpenFont(boldPath_.c_str(), size);
    // Without a usable bold face, the regular one is opened and thickened by the library. This
    // handle has its own cache key, so the style doesn't leak into regular text.
    if (!font->font) {
        font->font = TTF_OpenFont(regularPath_.c_str(), size);
        if (font->font && bold) TTF_SetFontStyle(font->font, TTF_STYLE_BOLD);
    }
    if (!font->font) return nullptr;
    Font* raw = font.get();
    fonts_.emplace(key, std::move(font));
    return raw;
}

float TextRenderer::Measure(std::string_view text, float pixelSize, bool bold) {
    Font* font = FontFor(pixelSize, bold);
    if (!font || text.empty()) return 0;
    // The library wants a terminated string, which a string_view doesn't promise.
    const std::string copy(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font->font, copy.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

float TextRenderer::FitSize(std::string_view text, float fontSize, float minSize, float wrapWidth, engine::Vec2 box,
                            float scale) {
    if (!ok() || text.empty() || !(minSize < fontSize)) return fontSize;
    const auto fits = [&](float size) {
        std::vector<TextRun> runs = ParseRichText(text, engine::Color::White(), size);
        // Scaling comes after parsing so that sizes set by tags grow too: "<size=20>" at scale 2
        // is drawn at 40 pixels.
        for (TextRun& run : runs)
            run.size *= scale;
        const TextLayout layout = LayoutText(runs, wrapWidth * scale, [this](std::string_view t, float s, bool bold) {
            return Measure(t, s, bold);
        });
        // Half a pixel of slack absorbs rounding. Wrapped text is judged by height alone.
        return layout.height <= box.y * scale + 0.5f && (wrapWidth > 0 || layout.width <= box.x * scale + 0.5f);
    };
    // Tried first and apart from the search, since it may not be a whole number. For 10 to 24 the
    // search then covers 10 to 23 and starts at 16. It assumes that a size which fits means the
    // smaller ones do too.
    if (fits(fontSize)) return fontSize;
    // Whole sizes between the two: the largest that fits, by halving.
    int lo = static_cast<int>(std::ceil(minSize)), hi = static_cast<int>(std::ceil(fontSize)) - 1;
    float best = minSize;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(static_cast<float>(mid))) {
            best = static_cast<float>(mid);
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

TextImage TextRenderer::Render(std::string_view text, engine::Color color, float fontSize, float wrapWidth,
                               engine::TextAlignment alignment, float scale) {
    TextImage image;
    if (!ok() || text.empty()) return image;
    std::vector<TextRun> runs = ParseRichText(text, color, fontSize);
    for (TextRun& run : runs)
        run.size *= scale;
    const TextLayout layout = LayoutText(
        runs, wrapWidth * scale, [this](std::string_view t, float size, bool bold) { return Measure(t, size, bold); });
    image.width = static_cast<int>(std::ceil(layout.width));
    image.height = static_cast<int>(std::ceil(layout.height));
    if (image.width <= 0 || image.height <= 0) return TextImage{};
    image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);

    float top = 0;
    for (const TextLine& line : layout.lines) {
        const float lineX = AlignLine(alignment, layout.width, line.width);
        for (const TextPiece& piece : line.pieces) {
            Font* font = FontFor(piece.size, piece.bold);
            if (!font || piece.text.empty()) continue;
            auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            const SDL_Color c{channel(piece.color.r), channel(piece.color.g), channel(piece.color.b),
                              channel(piece.color.a)};
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->font, piece.text.c_str(), c);
            if (!rendered) continue;
            // On a little-endian machine this format lies in memory as R, G, B, A bytes, the order
            // the image uses.
            SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(rendered);
            if (!glyphs) continue;
            // Baselines line up across sizes: each piece sits so its own ascent ends on the line's baseline.
            const int x0 = static_cast<int>(std::lround(lineX + piece.x));
            const int y0 = static_cast<int>(std::lround(top + line.ascent)) - TTF_FontAscent(font->font);
            SDL_LockSurface(glyphs);
            for (int y = 0; y < glyphs->h; ++y) {
                const int ty = y0 + y;
                if (ty < 0 || ty >= image.height) continue;
                // Rows are stepped by pitch, as a surface may pad them beyond four bytes per
                // pixel.
                const auto* src = static_cast<const std::uint8_t*>(glyphs->pixels) + y * glyphs->pitch;
                for (int x = 0; x < glyphs->w; ++x) {
                    const int tx = x0 + x;
                    if (tx < 0 || tx >= image.width) continue;
                    const std::uint8_t* s = src + x * 4;
                    if (s[3] == 0) continue;
                    std::uint8_t* d = &image.rgba[(static_cast<std::size_t>(ty) * image.width + tx) * 4];
                    // Where pieces overlap, the more opaque pixel replaces the other whole instead
                    // of blending, so colours stay unmultiplied. An alpha of 200 over 90 wins,
                    // while 90 over 200 is dropped.
                    if (s[3] >= d[3]) std::copy(s, s + 4, d);
                }
            }
            SDL_UnlockSurface(glyphs);
            SDL_FreeSurface(glyphs);
        }
        top += line.height;
    }
    return image;
}

}  // namespace desktop
