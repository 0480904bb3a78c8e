#pragma once

#include "engine/core/math.h"

namespace engine {

class GameObject;

/// One pointer (a finger or the mouse) as a handler sees it, in screen units with y up.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;                  ///< where the pointer is now
    Vec2 delta;                     ///< its movement since the last event of this pointer
    Vec2 pressPosition;             ///< where it went down
    GameObject* pressed = nullptr;  ///< the object that took the press (or null)
    bool dragging = false;
};

/// Components that take pointer events implement the interfaces they need. The event system finds them on the
/// object under the pointer or, failing that, on its nearest parent that has one, the way a click on a label
/// reaches the button that holds it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the object that took the press, wherever the pointer is released.
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// A tap: released over the object that took the press, without a drag in between.
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// Every movement of the pointer while it drags, inside or outside the object.
    virtual void OnDrag(const PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
