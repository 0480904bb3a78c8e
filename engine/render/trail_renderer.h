#pragma once

#include <deque>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/color.h"

namespace engine {

/// One point of a trail: where its object was, and when (game seconds).
struct TrailPoint {
    Vec3 position;
    double time = 0;
};

/// A ribbon behind a moving object, as state: the engine records the object's world positions after each frame
/// while `emitting`, dropping points older than `time` seconds of game time; the renderer draws the ribbon from
/// `points` (oldest first), `startWidth` at the object narrowing to `endWidth` at the tail.
class TrailRenderer : public Component {
public:
    /// Seconds a point lives.
    float time = 0.5f;
    float startWidth = 1;
    float endWidth = 0;
    /// A new point is added once the object has moved this far from the last one.
    float minVertexDistance = 0.1f;
    Color color = Color::White();
    std::string textureKey;
    bool emitting = true;

    const std::deque<TrailPoint>& points() const { return points_; }
    void Clear() { points_.clear(); }

protected:
    void OnEnable() override { points_.clear(); }
    void LateUpdate() override;

private:
    std::deque<TrailPoint> points_;
};

}  // namespace engine
