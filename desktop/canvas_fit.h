#pragma once

#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace desktop {

/// How the game's reference screen (the canvas size the scenes are laid out for) sits in a window: scaled
/// uniformly to the largest size that fits, centred, with bars on the two sides left over (letterboxing).
///
/// Window coordinates here are pixels with the origin at the top left and y down, as the window system gives
/// them; reference coordinates have the origin at the lower left and y up, as the UI and cameras use them.
class CanvasFit {
public:
    CanvasFit() = default;
    CanvasFit(engine::Vec2 reference, int windowWidth, int windowHeight);

    engine::Vec2 reference() const { return reference_; }
    float scale() const { return scale_; }
    /// The drawn area in window pixels, lower-left origin (as the graphics API's viewports are given).
    int viewportX() const { return x_; }
    int viewportY() const { return y_; }
    int viewportWidth() const { return width_; }
    int viewportHeight() const { return height_; }

    /// A window point (top-left origin) in reference coordinates; points on the bars fall outside 0..reference.
    engine::Vec2 WindowToReference(engine::Vec2 window) const;
    /// A reference rectangle in window pixels, lower-left origin (for scissor boxes and viewports), rounded out.
    void ReferenceToViewport(const engine::ScreenRect& rect, int& x, int& y, int& w, int& h) const;

private:
    engine::Vec2 reference_{1280, 720};
    int windowHeight_ = 720;
    float scale_ = 1;
    int x_ = 0, y_ = 0, width_ = 1280, height_ = 720;
};

}  // namespace desktop
