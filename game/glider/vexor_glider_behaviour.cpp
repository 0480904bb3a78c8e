/*
 * Flies the glider by setting its vertical velocity in Update while `gameRunning` is true. OnStart
 * switches the flight on, OnPaused suspends it, and OnTriggerEnter2D ends it and starts Crash,
 * which plays the crash effects and then posts the end. OnReset restores position, jet and plane
 * but does not start a flight, so a start notification has to follow it. SetVelocity is the one
 * path to the body and keeps `tempVelocity` in step.
 */
#include "game/glider/vexor_glider_behaviour.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/particle_system.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void VexorGliderBehaviour::Observe(bool add) {
    VexorGliderBehaviour* self = this;
    auto& bus = DvNotificationCenter::instance();
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&VexorGliderBehaviour::OnStart>(self), DvMessageCenter::VEXORGLIDER_GAME_START},
        {DvHandler::Of<&VexorGliderBehaviour::OnPaused>(self), DvMessageCenter::VEXORGLIDER_GAME_PAUSED},
        {DvHandler::Of<&VexorGliderBehaviour::OnReset>(self), DvMessageCenter::VEXORGLIDER_GAME_RESET},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void VexorGliderBehaviour::OnEnable() {
    Observe(true);
}
void VexorGliderBehaviour::OnDisable() {
    Observe(false);
}

void VexorGliderBehaviour::Start() {
    // OnReset returns the glider here; z is left out and taken from the transform at that time.
    const engine::Vec3 p = transform().position();
    initialPosition = {p.x, p.y};
    tempVelocity = {};
    // Nothing can hit the glider before the first flight starts.
    if (gliderCollider) gliderCollider->SetEnabled(false);
}

int VexorGliderBehaviour::TouchCount() const {
    const auto* events = runtime().FindService<engine::EventSystem>();
    // Without an event system no touch is seen and the glider just sinks.
    return events ? events->pointerCount() : 0;
}

void VexorGliderBehaviour::Update() {
    if (!gameRunning) return;
    if (TouchCount() > 0) {
        // The isPlaying test keeps the looped sound from restarting in each frame of a held touch.
        if (audioSource && audioSource->clip() && !audioSource->isPlaying()) audioSource->Play();
        // With the defaults a touch gives 1.5 - 1.0 = 0.5 upwards, and no touch 1.0 downwards. The
        // velocity is set, not added, so holding does not accelerate.
        SetVelocity({tempVelocity.x, upForce - downForce});
    } else {
        StopSound();
        SetVelocity({tempVelocity.x, -downForce});
    }
}

void VexorGliderBehaviour::SetVelocity(engine::Vec2 velocity) {
    tempVelocity = velocity;
    if (rbody) rbody->SetVelocity(velocity);
}

void VexorGliderBehaviour::StopSound() {
    if (audioSource && audioSource->isPlaying()) audioSource->Stop();
}

void VexorGliderBehaviour::Particles(std::size_t index, bool play) {
    if (index >= particleEffects.size() || !particleEffects[index]) return;
    if (play)
        particleEffects[index]->Play();
    else
        particleEffects[index]->Stop();
}

void VexorGliderBehaviour::OnStart(DvSender, const DvPayload&) {
    if (gliderCollider) gliderCollider->SetEnabled(true);
    if (audioSource) {
        // Needed at each start, since Crash swaps in its own clip and turns looping off. The jet
        // stays silent until the first touch.
        audioSource->SetClip(SFXClip.empty() ? nullptr : SFXClip[0]);
        audioSource->SetLoop(true);
    }
    gameRunning = true;
}

void VexorGliderBehaviour::OnPaused(DvSender, const DvPayload& e) {
    const bool* paused = e.TryGet<bool>();
    if (!paused) {
        runtime().log().Warning("glider: VEXORGLIDER_GAME_PAUSED without a bool is ignored");
        return;
    }
    // Update does not steer during a pause, so the last climb or sink would carry on without this;
    // after resuming, the next Update sets the velocity anew.
    SetVelocity({tempVelocity.x, 0});
    gameRunning = !*paused;
    if (gliderCollider) gliderCollider->SetEnabled(!*paused);
    StopSound();
}

void VexorGliderBehaviour::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!gameRunning || !other.gameObject().CompareTag("Obstacles")) return;
    // Cleared first, so Update stops steering and a second obstacle cannot start another Crash.
    gameRunning = false;
    StopSound();
    Particles(0, false);
    SetVelocity({tempVelocity.x, 0});
    if (gliderCollider) gliderCollider->SetEnabled(false);
    StartRoutine(Crash());
}

engine::Routine VexorGliderBehaviour::Crash() {
    Particles(1, true);
    if (audioSource) {
        audioSource->SetLoop(false);
        audioSource->SetClip(SFXClip.size() > 1 ? SFXClip[1] : nullptr);
        if (audioSource->clip()) audioSource->Play();
    }
    // The plane stays visible for the first 0.1 s of the crash effects and is hidden before the
    // end is announced.
    co_await engine::WaitForSeconds(0.1);
    if (planeObject) planeObject->SetActive(false);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::VEXORGLIDER_GAME_END, this);
}

void VexorGliderBehaviour::OnReset(DvSender, const DvPayload&) {
    Particles(0, true);
    transform().SetPosition({initialPosition.x, initialPosition.y, transform().position().z});
    if (planeObject) planeObject->SetActive(true);
}

}  // namespace vexor
