#pragma once

#include <deque>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handlers.h"

namespace engine {
class Camera;
class UIRect;
}  // namespace engine

namespace vexor {

/// The chain reaction's touch surface: a screen-wide UI area under the HUD that keeps the first pointer's presses
/// and releases, in order, with its world position seen through `camera` (an orthographic camera whose view
/// height spans the area's height), for the drag loop to take once a frame.
class PuzzlePointer : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler {
public:
    enum class Change { Down, Up };
    struct Event {
        Change change;
        engine::Vec3 world;
    };

    engine::Camera* camera = nullptr;

    /// The oldest press or release not yet taken.
    bool Take(Event& event);
    /// Where the pointer is now, in the world (z 0).
    engine::Vec3 world() const { return world_; }
    /// Drops the presses and releases not yet taken.
    void Clear() { events_.clear(); }

    /// A screen point to the world point under it, and back.
    engine::Vec3 ScreenToWorld(engine::Vec2 screen) const;
    engine::Vec2 WorldToScreen(engine::Vec3 world) const;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    /// World units per screen unit, and the area's centre on the screen.
    float Scale() const;
    engine::Vec2 Centre() const;

    std::deque<Event> events_;
    engine::Vec3 world_;
    int pointer_ = -1;
};

}  // namespace vexor
