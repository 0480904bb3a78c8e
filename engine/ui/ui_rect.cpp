/*
 * Computes rectangles on demand from anchors, pivot and offsets. Nothing is cached: Screen
 * recurses through the parent rects up to the canvas, so a change higher up shows in the next
 * call.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/game_object.h"

namespace engine {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
Vec2 Mix(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

UIRect* UIRect::ParentRect() const {
    const GameObject* parent = gameObject().parent();
    // The search starts at the parent so that a rect cannot find itself, which would make Screen
    // recurse forever.
    return parent ? parent->GetComponentInParent<UIRect>() : nullptr;
}

ScreenRect UIRect::Screen() const {
    const ScreenRect parent = [&] {
        const UIRect* p = ParentRect();
        return p ? p->Screen() : ScreenRect{};
    }();
    // Parent width 200, anchors 0.25 to 0.75 and a sizeDelta of -10 give 200 * 0.5 - 10 = 90.
    const Vec2 size = Mul(parent.size, anchorMax_ - anchorMin_) + sizeDelta_;
    const Vec2 anchorPoint = parent.min + Mul(parent.size, Mix(anchorMin_, anchorMax_, pivot_));
    const Vec2 pivotPoint = anchorPoint + anchoredPosition_;
    return {pivotPoint - Mul(size, pivot_), size};
}

ScreenRect UIRect::Local() const {
    const Vec2 size = Size();
    return {Mul(size, pivot_) * -1.0f, size};
}

Vec2 UIRect::ScreenPointToLocal(Vec2 screenPoint) const {
    const ScreenRect screen = Screen();
    return screenPoint - (screen.min + Mul(screen.size, pivot_));
}

}  // namespace engine
