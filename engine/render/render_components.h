#pragma once

namespace engine {

class ComponentFactories;

/// Registers the content factories of the render components, so data-built models say what they look like:
/// "MeshRenderer" {primitive: cube|sphere|capsule|cylinder|plane|quad, mesh, color, texture, visible},
/// "SpriteRenderer" {sprite, color, sortingOrder, flipX, flipY},
/// "ParticleSystem" {playOnAwake, loop, duration, rate, burst, lifetime, speed, size, color, texture}.
/// Colours are "#RRGGBB" or "#RRGGBBAA".
void RegisterRenderComponents(ComponentFactories& factories);

}  // namespace engine
