/*
 * Moves scenery without physics. DriftingDecoration draws one direction in Start, then steps its
 * position and rotation by frame time in Update. BouncingItem has no Update: Awake stores its
 * home, OnEnable hands an endless tween to the tween service, and OnDisable cancels it by the
 * stored handle.
 */
#include "game/hillrace/hill_decoration.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace vexor {

void DriftingDecoration::Start() {
    auto* random = runtime().FindService<engine::Random>();
    // Falls back to the lower bound without a random service or when the range is empty: the
    // default z range of 0 to 0 gives 0.
    auto draw = [random](float a, float b) { return random && a < b ? random->Range(a, b) : a; };
    direction = {draw(minDirection.x, maxDirection.x), draw(minDirection.y, maxDirection.y),
                 draw(minDirection.z, maxDirection.z)};
}

void DriftingDecoration::Update() {
    const float dt = runtime().time().deltaTime;
    if (dt <= 0) return;
    transform().SetPosition(transform().position() + direction * dt);
    if (spinSpeed != 0 && spinAxis.Length() > 0)
        transform().SetRotation(engine::Quat::AngleAxis(spinSpeed * dt, spinAxis) * transform().rotation());
}

void BouncingItem::Awake() { home_ = transform().localPosition(); }

void BouncingItem::OnEnable() {
    auto* tweens = runtime().FindService<engine::Tweens>();
    if (!tweens) return;
    // A disable can cancel the bounce halfway, so the item returns to home_ before the new tween
    // begins there.
    transform().SetLocalPosition(home_);
    engine::TweenOptions options;
    options.ease = engine::Ease::InOutSine;
    options.loop = engine::TweenLoop::PingPong;
    options.loops = -1;
    options.owner = &gameObject();
    bounce_ = tweens->Tween<engine::Vec3>(
        home_, home_ - engine::Vec3{0, kDistance, 0}, kSeconds,
        [this](engine::Vec3 p) { transform().SetLocalPosition(p); }, options);
}

void BouncingItem::OnDisable() {
    if (auto* tweens = runtime().FindService<engine::Tweens>()) tweens->Cancel(bounce_);
}

}  // namespace vexor
