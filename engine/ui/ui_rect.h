#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// An axis-aligned rectangle in screen units: lower-left corner and size.
struct ScreenRect {
    Vec2 min;
    Vec2 size;
    Vec2 max() const { return min + size; }
    /// Edges included.
    bool Contains(Vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
};

/// Where a UI element sits and how large it is, relative to the nearest `UIRect` above it (its parent rect).
///
/// The layout follows the usual anchor model, in screen units with y up and no rotation or scale:
/// - the anchors (`anchorMin`, `anchorMax`, fractions of the parent rect, default its centre) mark a region of the
///   parent; the element's size is that region's size plus `sizeDelta` (so with equal anchors, `sizeDelta` is
///   the size);
/// - the `pivot` (a fraction of the element's own rect, default its centre) sits at `anchoredPosition` from the
///   point of the anchor region that the pivot fraction picks.
/// A rect without a parent rect is a canvas: its parent counts as an empty rect at the screen origin, so its pivot
/// sits at `anchoredPosition` on the screen and `sizeDelta` is its size.
class UIRect : public Component {
public:
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 position) { anchoredPosition_ = position; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 size) { sizeDelta_ = size; }
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
        anchorMin_ = anchorMin;
        anchorMax_ = anchorMax;
    }
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot) { pivot_ = pivot; }

    /// The nearest rect above this one, or null for a canvas.
    UIRect* ParentRect() const;
    /// The element's rectangle on the screen.
    ScreenRect Screen() const;
    /// The element's size (its anchor region plus `sizeDelta`).
    Vec2 Size() const { return Screen().size; }
    /// The element's rectangle in its own coordinates, whose origin is the pivot.
    ScreenRect Local() const;
    /// A screen point in the element's own coordinates (origin at the pivot).
    Vec2 ScreenPointToLocal(Vec2 screenPoint) const;
    bool ContainsScreenPoint(Vec2 screenPoint) const { return Screen().Contains(screenPoint); }

private:
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
