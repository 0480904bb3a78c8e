#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

/// What a particle system emits, as plain data the renderer reads.
struct ParticleEmission {
    /// Seconds of one cycle; a looping system starts the next cycle at its end.
    float duration = 5;
    bool loop = true;
    /// Particles per second while emitting.
    float rateOverTime = 10;
    /// Particles emitted at once at the start of each cycle.
    int burstCount = 0;
    int maxParticles = 1000;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    /// Spread of the emission cone in degrees about the object's forward (0: a line, 180: a sphere).
    float coneAngle = 25;
    float gravityModifier = 0;
    /// Farther than this from the camera the effect is not drawn, as a player would not make it out; 0: at any
    /// distance.
    float cullDistance = 0;
};

/// A particle effect as state: the engine keeps whether it plays and how far into its cycle it is, on game time;
/// the renderer simulates and draws the particles from that state.
///
/// A non-looping system stops emitting at the end of its duration and stops playing once its last particles
/// have lived out `startLifetime`. `Stop` ends emission at once; the particles already out live on (the renderer
/// fades them) unless `clear` is asked. Inactive objects draw nothing and keep their state.
class ParticleSystem : public Component {
public:
    ParticleEmission emission;
    bool playOnAwake = true;
    std::string textureKey;

    void Play();
    void Stop(bool clear = false);
    bool isPlaying() const { return playing_; }
    /// Playing and within a cycle's emission.
    bool isEmitting() const { return emitting_; }
    /// Game seconds since `Play` (or since the last clear).
    double time() const { return time_; }
    /// Bumped by each `Play` and each clearing `Stop`, so a renderer knows to restart its particles.
    int playCount() const { return playCount_; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    bool emitting_ = false;
    double time_ = 0;
    double stoppedAt_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
