/*
 * Keeps two flags and a clock: emission ends first, through `Stop` or at the duration, and playing
 * ends one `startLifetime` after the time held in `stoppedAt_`.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/runtime.h"

namespace engine {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    ++playCount_;
}

void ParticleSystem::Stop(bool clear) {
    if (!playing_) return;
    if (emitting_) stoppedAt_ = time_;
    emitting_ = false;
    if (clear) {
        playing_ = false;
        ++playCount_;
    }
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += runtime().time().deltaTime;
    const double duration = std::max(0.0f, emission.duration);
    if (emitting_ && !emission.loop && time_ >= duration) {
        emitting_ = false;
        // The exact duration, not the overshot clock: with duration 5 and lifetime 5, playing ends
        // at 10 even if this frame lands on 5.3.
        stoppedAt_ = duration;
    }
    if (!emitting_ && time_ >= stoppedAt_ + std::max(0.0f, emission.startLifetime)) playing_ = false;
}

}  // namespace engine
