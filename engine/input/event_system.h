#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/pointer_handlers.h"

namespace engine {

class GameObject;
class Runtime;

/// Routes touches and mouse presses to the UI: a service (`runtime.AddService<EventSystem>(runtime)`).
///
/// The front end (or a test) feeds pointer changes at any time; they are queued and handed out, in the order fed,
/// at the start of the next frame (a BeforeUpdate frame hook), so the components see them before their `Update`.
///
/// - Hit test: the object under a point is the topmost one, in drawing order (the active scene's roots, then the
///   persistent ones, each tree depth first in child order; later ones are drawn on top), that is active in the
///   hierarchy, has a `UIRect` containing the point and something to hit: an enabled picture (`UIImage`) or label
///   (`UIText`), a button, a toggle or a pointer handler. An enabled `CanvasGroup` on it or above it that does not
///   `blocksRaycasts` lets the pointer through.
/// - Down: the pointer-down handler under the point takes the press (`IPointerDownHandler`, else the click
///   target: `IPointerClickHandler`, `UIButton` or `UIToggle`), found on the hit object or its parents.
/// - Move: once the pointer has moved `dragThreshold` units from where it went down, the drag handler found from
///   the pressed point (`IBeginDragHandler` / `IDragHandler`) begins its drag; from then on every move is a drag
///   event to that same object, wherever the pointer is.
/// - Up: `OnPointerUp` to the object that took the press; `OnEndDrag` when a drag ran; a tap (no drag, released
///   over the same click target) runs `OnPointerClick`, or presses the button or toggle.
/// Objects destroyed or hidden while a pointer holds them get no further events of that pointer.
///
/// The selection is the control last pressed; `SetSelectedGameObject(nullptr)` clears it.
class EventSystem {
public:
    explicit EventSystem(Runtime& runtime);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    float dragThreshold = 10;

    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    /// Down and up at the same point.
    void Tap(Vec2 position, int pointerId = 0);
    /// Down at `from`, moves in `steps` equal parts to `to`, and up there unless `release` is false.
    void Drag(Vec2 from, Vec2 to, int steps = 4, int pointerId = 0, bool release = true);

    /// The object under `position` (see above), or null; at once, not queued.
    GameObject* Raycast(Vec2 position) const;
    bool IsPointerDown(int pointerId) const { return pointers_.count(pointerId) != 0; }
    /// How many pointers are down now (touches on the screen), as handed out to this frame's components.
    int pointerCount() const { return static_cast<int>(pointers_.size()); }

    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* object);

private:
    enum class Kind { Down, Move, Up };
    struct Fed {
        Kind kind;
        int pointerId;
        Vec2 position;
    };
    struct Pointer {
        PointerEventData data;
        std::weak_ptr<GameObject> press;  ///< object with the down handler
        std::weak_ptr<GameObject> click;  ///< click target found at the press
        std::weak_ptr<GameObject> drag;   ///< object with the drag handlers
    };

    void Dispatch();
    void Down(int pointerId, Vec2 position);
    void Move(int pointerId, Vec2 position);
    void Up(int pointerId, Vec2 position);

    Runtime& runtime_;
    int hook_ = 0;
    std::vector<Fed> queue_;
    std::map<int, Pointer> pointers_;
    std::weak_ptr<GameObject> selected_;
};

}  // namespace engine
