/*
 * Turns pointer callbacks into a queue of presses and releases in world coordinates, plus a
 * current position that drags update. One pointer is followed at a time: pointer_ holds its id, or
 * -1 when free.
 */
#include "game/gym/puzzle_pointer.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"

namespace vexor {

bool PuzzlePointer::Take(Event& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

float PuzzlePointer::Scale() const {
    const auto* rect = gameObject().GetComponent<engine::UIRect>();
    const float height = rect ? rect->Size().y : 0;
    // The orthographic size is half the view height, so size 5 over a height of 1000 gives 2 * 5 /
    // 1000 = 0.01 world units per screen unit. The fallback is not zero because WorldToScreen
    // divides by it.
    return camera && height > 0 ? 2 * camera->orthographicSize / height : 0.01f;
}

engine::Vec2 PuzzlePointer::Centre() const {
    const auto* rect = gameObject().GetComponent<engine::UIRect>();
    if (!rect) return {};
    const engine::ScreenRect screen = rect->Screen();
    return screen.min + screen.size * 0.5f;
}

engine::Vec3 PuzzlePointer::ScreenToWorld(engine::Vec2 screen) const {
    const engine::Vec3 eye = camera ? camera->transform().position() : engine::Vec3{};
    const engine::Vec2 local = (screen - Centre()) * Scale();
    return {eye.x + local.x, eye.y + local.y, 0};
}

engine::Vec2 PuzzlePointer::WorldToScreen(engine::Vec3 world) const {
    const engine::Vec3 eye = camera ? camera->transform().position() : engine::Vec3{};
    return Centre() + engine::Vec2{world.x - eye.x, world.y - eye.y} * (1 / Scale());
}

void PuzzlePointer::OnPointerDown(const engine::PointerEventData& e) {
    // A second finger is ignored until the first is released.
    if (pointer_ >= 0) return;
    pointer_ = e.pointerId;
    world_ = ScreenToWorld(e.position);
    events_.push_back({Change::Down, world_});
}

void PuzzlePointer::OnPointerUp(const engine::PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    pointer_ = -1;
    world_ = ScreenToWorld(e.position);
    events_.push_back({Change::Up, world_});
}

void PuzzlePointer::OnBeginDrag(const engine::PointerEventData& e) {
    if (e.pointerId == pointer_) world_ = ScreenToWorld(e.position);
}

void PuzzlePointer::OnDrag(const engine::PointerEventData& e) {
    if (e.pointerId == pointer_) world_ = ScreenToWorld(e.position);
}

void PuzzlePointer::OnDisable() {
    events_.clear();
    // The release may not arrive while disabled; a held id would block every later press.
    pointer_ = -1;
}

}  // namespace vexor
