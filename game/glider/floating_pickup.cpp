/*
 * Gives a course item its bobbing motion and its single pickup. Awake records the rest position,
 * each OnEnable restores the item and starts a bob from there, and a player contact starts a
 * delayed deactivation, which leads to OnDisable and ends the bob.
 */
#include "game/glider/floating_pickup.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace vexor {

void FloatingPickup::Awake() {
    defaultPosition = transform().localPosition();
}

void FloatingPickup::OnEnable() {
    picked = false;
    if (itemCollder) itemCollder->SetEnabled(true);
    if (itemPicture) itemPicture->visible = true;
    // The item may have been disabled in mid-bob, so it returns to the rest position first.
    transform().SetLocalPosition(defaultPosition);
    auto* tweens = runtime().FindService<engine::Tweens>();
    // Without the tween service the item stays still but can be picked.
    if (!tweens) return;
    auto* random = runtime().FindService<engine::Random>();
    const float seconds = static_cast<float>(random ? random->Range(2, 4) : 2);
    engine::TweenOptions options;
    options.ease = engine::Ease::InOutSine;
    options.loop = engine::TweenLoop::PingPong;
    options.loops = -1;
    options.owner = &gameObject();
    const engine::Vec3 low = defaultPosition - engine::Vec3{0, kBobDistance, 0};
    bob_ = tweens->Tween<engine::Vec3>(
        defaultPosition, low, seconds, [this](engine::Vec3 p) { transform().SetLocalPosition(p); }, options);
}

void FloatingPickup::OnDisable() {
    // The tween's callback uses this item, so it must not outlast the enabled state.
    if (auto* tweens = runtime().FindService<engine::Tweens>()) tweens->Cancel(bob_);
}

void FloatingPickup::OnTriggerEnter2D(engine::Collider2D& other) {
    if (picked || !other.gameObject().CompareTag("Player")) return;
    // Set before OnPicked, so another contact cannot give the item twice.
    picked = true;
    OnPicked();
    if (itemCollder) itemCollder->SetEnabled(false);
    if (pickupAudio && pickupAudio->clip()) pickupAudio->Play();
    if (pickupParticle) pickupParticle->Play();
    if (itemPicture) itemPicture->visible = false;
    StartRoutine(HideLater());
}

engine::Routine FloatingPickup::HideLater() {
    co_await engine::WaitForSeconds(kHideSeconds);
    gameObject().SetActive(false);
}

}  // namespace vexor
