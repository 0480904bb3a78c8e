#include "desktop/particle_field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace desktop {

namespace {

/// A well-mixed hash of a particle's number, so each particle keeps its direction from frame to frame.
float Unit(std::uint32_t n, std::uint32_t salt) {
    std::uint32_t x = n * 0x9E3779B9u ^ (salt * 0x85EBCA6Bu + 0xC2B2AE35u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

engine::Vec3 Normalised(engine::Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-6f ? v / length : engine::Vec3{0, 0, 1};
}

}  // namespace

bool ParticlesInView(const engine::ParticleDraw& draw, const engine::Mat4& view, const engine::Mat4& projection) {
    const engine::ParticleEmission& e = draw.emission;
    const engine::Vec3 origin = draw.world.GetPosition();
    if (e.cullDistance > 0) {
        // The camera's place: the view's translation taken back through its rotation.
        engine::Vec3 eye;
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int i = 0; i < 3; ++i) sum -= view(i, j) * view(i, 3);
            (j == 0 ? eye.x : j == 1 ? eye.y : eye.z) = sum;
        }
        const engine::Vec3 d = origin - eye;
        if (d.x * d.x + d.y * d.y + d.z * d.z > e.cullDistance * e.cullDistance) return false;
    }
    const float life = std::max(0.0f, e.startLifetime);
    const float reach = std::fabs(e.startSpeed) * life + 4.905f * std::fabs(e.gravityModifier) * life * life +
                        std::max(0.0f, e.startSize);
    // The six planes of the view volume, from the rows of projection times view.
    const engine::Mat4 m = projection * view;
    for (int plane = 0; plane < 6; ++plane) {
        const int row = plane / 2;
        const float sign = plane % 2 == 0 ? 1.0f : -1.0f;
        const float a = m(3, 0) + sign * m(row, 0), b = m(3, 1) + sign * m(row, 1), c = m(3, 2) + sign * m(row, 2),
                    w = m(3, 3) + sign * m(row, 3);
        const float length = std::sqrt(a * a + b * b + c * c);
        if (length < 1e-12f) continue;
        if ((a * origin.x + b * origin.y + c * origin.z + w) / length < -reach) return false;
    }
    return true;
}

void SimulateParticles(const engine::ParticleDraw& draw, std::vector<Particle>& out) {
    out.clear();
    const engine::ParticleEmission& e = draw.emission;
    const double time = draw.time;
    const double lifetime = e.startLifetime;
    const double duration = e.duration > 0 ? e.duration : 1;
    if (!(time >= 0) || !(lifetime > 0) || e.maxParticles <= 0) return;
    // The drawn state does not say when a system was stopped, so a stopped one vanishes at once; a one-shot
    // system that ran out its cycle keeps its last particles until they die.
    if (!draw.emitting && (e.loop || time < duration)) return;

    const engine::Vec3 origin = draw.world.GetPosition();
    const engine::Vec3 forward = Normalised(draw.world.MultiplyVector({0, 0, 1}));
    const engine::Vec3 helper = std::fabs(forward.y) < 0.9f ? engine::Vec3{0, 1, 0} : engine::Vec3{1, 0, 0};
    const engine::Vec3 side = Normalised(Cross(forward, helper));
    const engine::Vec3 up = Cross(side, forward);
    const float cone = std::clamp(e.coneAngle, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
    const auto limit = static_cast<std::size_t>(e.maxParticles);

    // Cycles whose particles may still be alive: those that began within a lifetime before now.
    const double firstCycleStart = e.loop ? std::max(0.0, std::floor((time - lifetime) / duration)) : 0;
    const double lastCycleStart = e.loop ? std::floor(time / duration) : 0;
    const double rate = std::max(0.0f, e.rateOverTime);
    for (double cycle = lastCycleStart; cycle >= firstCycleStart && out.size() < limit; cycle -= 1) {
        const double start = cycle * duration;
        const double emitEnd = std::min(start + duration, time);
        // Continuous emission, youngest first; then the cycle's burst.
        const long long emitted = rate > 0 ? static_cast<long long>(std::floor((emitEnd - start) * rate)) : 0;
        const long long total = emitted + e.burstCount;
        for (long long k = total - 1; k >= 0 && out.size() < limit; --k) {
            const bool burst = k >= emitted;
            const double born = burst ? start : start + static_cast<double>(k) / rate;
            const double age = time - born;
            if (age < 0 || age >= lifetime) {
                if (age >= lifetime) break;  // older ones are gone too
                continue;
            }
            const auto id = static_cast<std::uint32_t>(static_cast<long long>(cycle) * 7919 + k);
            const float theta = cone * std::sqrt(Unit(id, 1));
            const float phi = 2 * std::numbers::pi_v<float> * Unit(id, 2);
            const engine::Vec3 dir =
                forward * std::cos(theta) + (side * std::cos(phi) + up * std::sin(phi)) * std::sin(theta);
            const float a = static_cast<float>(age);
            Particle p;
            p.position = origin + dir * (e.startSpeed * a) + engine::Vec3{0, -4.905f * e.gravityModifier * a * a, 0};
            p.size = e.startSize;
            p.color = e.startColor;
            const float left = static_cast<float>((lifetime - age) / lifetime);
            if (left < 1.0f / 3.0f) p.color.a *= left * 3;
            out.push_back(p);
        }
    }
}

}  // namespace desktop
