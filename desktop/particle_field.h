#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_snapshot.h"

namespace desktop {

struct Particle {
    engine::Vec3 position;
    float size = 1;
    engine::Color color;
};

/// The particles of a system alive at its time, worked out from the drawn state alone, so the same state always
/// gives the same particles and nothing is kept between frames. Particles leave the system's origin in a cone
/// about its forward at `startSpeed`, fall by `gravityModifier` times 9.81, and fade out over the last third of
/// their lifetime; bursts leave at the start of each cycle, the rest evenly at `rateOverTime`. At most
/// `maxParticles` are out at once (the oldest are left out). A system stopped before
/// its end draws nothing. `out` is cleared and refilled.
void SimulateParticles(const engine::ParticleDraw& draw, std::vector<Particle>& out);

/// Whether a camera with `view` and `projection` can see any particle of the system: false when the ball its
/// particles can reach (from the origin, `startSpeed` times their lifetime plus their fall and size) lies wholly
/// outside the view, or when the system is farther than its `cullDistance` from the camera.
bool ParticlesInView(const engine::ParticleDraw& draw, const engine::Mat4& view, const engine::Mat4& projection);

}  // namespace desktop
