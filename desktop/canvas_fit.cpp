/*
 * Computes once, at construction, the scale and the centred area that fit the reference screen
 * into a window, then uses them to map points in and rectangles out. Both mappings work from the
 * lower left, so only the incoming window point has its y flipped.
 */
#include "desktop/canvas_fit.h"

#include <algorithm>
#include <cmath>

namespace desktop {

CanvasFit::CanvasFit(engine::Vec2 reference, int windowWidth, int windowHeight)
    : reference_(reference), windowHeight_(std::max(1, windowHeight)) {
    if (reference_.x <= 0 || reference_.y <= 0) reference_ = {1280, 720};
    const int w = std::max(1, windowWidth);
    const int h = windowHeight_;
    // The tighter side decides. For 1280x720 in a 1920x1200 window, min(1.5, 1.67) gives 1.5, an
    // area of 1920x1080 and bars of 60 pixels above and below.
    scale_ = std::min(static_cast<float>(w) / reference_.x, static_cast<float>(h) / reference_.y);
    width_ = std::max(1, static_cast<int>(std::lround(reference_.x * scale_)));
    height_ = std::max(1, static_cast<int>(std::lround(reference_.y * scale_)));
    x_ = (w - width_) / 2;
    y_ = (h - height_) / 2;
}

engine::Vec2 CanvasFit::WindowToReference(engine::Vec2 window) const {
    const float fromLeft = window.x - static_cast<float>(x_);
    const float fromBottom = static_cast<float>(windowHeight_) - window.y - static_cast<float>(y_);
    return {fromLeft / scale_, fromBottom / scale_};
}

void CanvasFit::ReferenceToViewport(const engine::ScreenRect& rect, int& x, int& y, int& w, int& h) const {
    // Edges are rounded outward separately, so a fractional rectangle never loses a partly covered
    // pixel.
    const float left = std::floor(static_cast<float>(x_) + rect.min.x * scale_);
    const float bottom = std::floor(static_cast<float>(y_) + rect.min.y * scale_);
    const float right = std::ceil(static_cast<float>(x_) + (rect.min.x + rect.size.x) * scale_);
    const float top = std::ceil(static_cast<float>(y_) + (rect.min.y + rect.size.y) * scale_);
    x = static_cast<int>(left);
    y = static_cast<int>(bottom);
    w = std::max(0, static_cast<int>(right - left));
    h = std::max(0, static_cast<int>(top - bottom));
}

}  // namespace desktop
