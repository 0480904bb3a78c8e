/*
 * Turns queued pointer changes into calls on UI components, one batch per frame. The public
 * feeding methods only append to a queue; the frame hook empties it and replays each entry through
 * Down, Move or Up. Down hit-tests the point and stores weak references to the press, click and
 * drag objects under the pointer id. Move and Up work from that record, and Up removes it. They
 * lock the references again at each use, since a handler may have destroyed or hidden an object in
 * the meantime.
 */
#include "engine/input/event_system.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"

namespace engine {
namespace {

bool Live(const GameObject* object) {
    return object && !object->IsDestroyed() && object->activeInHierarchy();
}

// Gives null for an expired, destroyed or inactive object. The raw pointer carries no ownership,
// so look it up again after calling a handler.
GameObject* Lock(const std::weak_ptr<GameObject>& ref) {
    auto object = ref.lock();
    return Live(object.get()) ? object.get() : nullptr;
}

std::weak_ptr<GameObject> RefOf(GameObject* object) {
    return object ? object->Ref() : std::weak_ptr<GameObject>();
}

/// The first enabled component of `object` that implements `I`.
template <class I>
I* HandlerOn(const GameObject& object) {
    // A disabled handler does not end the search; a later enabled component of the same kind can
    // still match.
    for (const auto& c : object.components())
        if (auto* handler = dynamic_cast<I*>(c.get()); handler && c->isActiveAndEnabled()) return handler;
    return nullptr;
}

/// `object` or its nearest parent holding an `I`.
template <class I>
GameObject* FindHandler(GameObject* object) {
    // A null start, as after a raycast that hit nothing, skips the loop and gives null.
    for (GameObject* o = object; o; o = o->parent())
        if (HandlerOn<I>(*o)) return o;
    return nullptr;
}

bool IsClickTarget(const GameObject& o) {
    return HandlerOn<IPointerClickHandler>(o) || o.GetComponent<UIButton>() || o.GetComponent<UIToggle>();
}

GameObject* FindClickTarget(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (IsClickTarget(*o)) return o;
    return nullptr;
}

/// An enabled component of type T on `o`: a switched-off picture or label is not drawn, so it takes no press.
template <class T>
bool HasEnabled(const GameObject& o) {
    for (const auto* c : o.GetComponents<T>())
        if (c->enabled()) return true;
    return false;
}

bool Hittable(const GameObject& o) {
    return HasEnabled<UIImage>(o) || HasEnabled<UIText>(o) || IsClickTarget(o) ||
           HandlerOn<IPointerDownHandler>(o) || HandlerOn<IPointerUpHandler>(o) || HandlerOn<IBeginDragHandler>(o) ||
           HandlerOn<IDragHandler>(o) || HandlerOn<IEndDragHandler>(o);
}

bool LetsPointerThrough(const GameObject& object) {
    // One enabled, non-blocking group anywhere up to the root is enough; a blocking group nearer
    // to the object does not override it.
    for (const GameObject* o = &object; o; o = o->parent())
        for (const auto* group : o->GetComponents<CanvasGroup>())
            if (group->enabled() && !group->blocksRaycasts()) return true;
    return false;
}

void Collect(GameObject& object, Vec2 point, GameObject*& top) {
    // An inactive object prunes its whole subtree.
    if (!Live(&object)) return;
    // Failing this test does not stop the descent, so a child lying outside its parent's rect can
    // still be hit.
    if (const auto* rect = object.GetComponent<UIRect>();
        rect && rect->ContainsScreenPoint(point) && Hittable(object) && !LetsPointerThrough(object))
        top = &object;
    // Children come after their parent and overwrite `top`, so the last match in drawing order
    // wins.
    for (GameObject* child : object.children())
        Collect(*child, point, top);
}

}  // namespace

EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime_.AddFrameHook(FramePhase::BeforeUpdate, [this] { Dispatch(); });
}

EventSystem::~EventSystem() {
    // The hook's lambda captures `this`, so it must not outlive the service.
    runtime_.RemoveFrameHook(hook_);
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    queue_.push_back({Kind::Down, pointerId, position});
}
void EventSystem::PointerMove(int pointerId, Vec2 position) {
    queue_.push_back({Kind::Move, pointerId, position});
}
void EventSystem::PointerUp(int pointerId, Vec2 position) {
    queue_.push_back({Kind::Up, pointerId, position});
}

void EventSystem::Tap(Vec2 position, int pointerId) {
    // Both entries land in the same batch, so once that dispatch ends the pointer is no longer
    // counted as down.
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
}

void EventSystem::Drag(Vec2 from, Vec2 to, int steps, int pointerId, bool release) {
    // Guards the division below and makes sure at least one move is sent.
    if (steps < 1) steps = 1;
    PointerDown(pointerId, from);
    // From (0,0) to (100,0) in 4 steps this feeds moves at x = 25, 50, 75 and 100.
    for (int i = 1; i <= steps; ++i)
        PointerMove(pointerId, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    if (release) PointerUp(pointerId, to);
}

GameObject* EventSystem::Raycast(Vec2 position) const {
    GameObject* top = nullptr;
    for (GameObject* root : runtime_.Roots(runtime_.activeSceneHandle()))
        Collect(*root, position, top);
    for (GameObject* root : runtime_.Roots(kPersistentScene))
        Collect(*root, position, top);
    return top;
}

GameObject* EventSystem::currentSelectedGameObject() const {
    auto object = selected_.lock();
    // Unlike `Lock`, this keeps an object that is merely inactive selected.
    return object && !object->IsDestroyed() ? object.get() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    selected_ = RefOf(object);
}

void EventSystem::Dispatch() {
    // Handlers may feed more events; those wait for the next frame.
    std::vector<Fed> batch;
    // Swapping also keeps the loop valid, because handlers append to `queue_` and not to the
    // vector being walked.
    batch.swap(queue_);
    for (const Fed& fed : batch) {
        switch (fed.kind) {
            case Kind::Down:
                Down(fed.pointerId, fed.position);
                break;
            case Kind::Move:
                Move(fed.pointerId, fed.position);
                break;
            case Kind::Up:
                Up(fed.pointerId, fed.position);
                break;
        }
    }
}

void EventSystem::Down(int pointerId, Vec2 position) {
    // The earlier press is finished at its last known position, so its handlers get their closing
    // events before the record is replaced.
    if (pointers_.count(pointerId)) Up(pointerId, pointers_[pointerId].data.position);  // a lost release
    Pointer pointer;
    pointer.data.pointerId = pointerId;
    pointer.data.position = position;
    pointer.data.pressPosition = position;
    GameObject* hit = Raycast(position);
    GameObject* click = FindClickTarget(hit);
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    // Press and click may differ: a child with its own down handler takes the press while the
    // button above it stays the click target.
    if (!press) press = click;
    pointer.press = RefOf(press);
    pointer.click = RefOf(click);
    GameObject* drag = FindHandler<IDragHandler>(hit);
    if (!drag) drag = FindHandler<IBeginDragHandler>(hit);
    pointer.drag = RefOf(drag);
    pointer.data.pressed = press;
    // Stored before the handler runs, so `IsPointerDown` is already true inside it.
    auto& stored = pointers_[pointerId] = std::move(pointer);
    // Pressing where nothing takes the press clears the selection. Selecting before the call lets
    // the handler choose another object.
    SetSelectedGameObject(press);
    if (press)
        if (auto* handler = HandlerOn<IPointerDownHandler>(*press)) handler->OnPointerDown(stored.data);
}

void EventSystem::Move(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    // Movement without a press, such as a hovering mouse, is dropped.
    if (it == pointers_.end()) return;
    PointerEventData& data = it->second.data;
    // Must be computed before `position` is overwritten.
    data.delta = position - data.position;
    data.position = position;
    data.pressed = Lock(it->second.press);
    GameObject* drag = Lock(it->second.drag);
    if (!drag) return;
    if (!data.dragging) {
        // Measured straight from the press point, not along the path. With a threshold of 10 and a
        // press at (0,0), (6,0) is too near, while (6,8) is exactly 10 away and starts the drag.
        if ((position - data.pressPosition).Length() < dragThreshold) return;
        data.dragging = true;
        if (auto* begin = HandlerOn<IBeginDragHandler>(*drag)) begin->OnBeginDrag(data);
        // `OnBeginDrag` may have destroyed or hidden the object; otherwise the same move also goes
        // on to `OnDrag`.
        drag = Lock(it->second.drag);
        if (!drag) return;
    }
    if (auto* handler = HandlerOn<IDragHandler>(*drag)) handler->OnDrag(data);
}

void EventSystem::Up(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // Taken out of the map before any handler runs, so they see the pointer as released while
    // `data` stays valid locally.
    Pointer pointer = std::move(it->second);
    pointers_.erase(it);
    PointerEventData& data = pointer.data;
    data.delta = position - data.position;
    data.position = position;
    data.pressed = Lock(pointer.press);
    if (GameObject* press = data.pressed)
        if (auto* handler = HandlerOn<IPointerUpHandler>(*press)) handler->OnPointerUp(data);
    if (data.dragging) {
        if (GameObject* drag = Lock(pointer.drag))
            if (auto* handler = HandlerOn<IEndDragHandler>(*drag)) handler->OnEndDrag(data);
        // Reached even when the drag object is gone, so a drag never ends in a click.
        return;
    }
    GameObject* click = Lock(pointer.click);
    // Compares click targets, not hit objects: pressing a button's label and releasing on its
    // picture still counts.
    if (!click || FindClickTarget(Raycast(position)) != click) return;
    if (auto* handler = HandlerOn<IPointerClickHandler>(*click))
        handler->OnPointerClick(data);
    else if (auto* button = click->GetComponent<UIButton>())
        button->Press();
    else if (auto* toggle = click->GetComponent<UIToggle>())
        toggle->Press();
}

}  // namespace engine
