#pragma once

namespace engine {

class ComponentFactories;

/// Registers the content factories of the physics components, so data-built models carry their bodies, volumes
/// and sensors:
/// "BoxCollider" {center, size, isTrigger}, "SphereCollider" {center, radius, isTrigger},
/// "CapsuleCollider" {center, radius, height, direction: x|y|z, isTrigger},
/// "Rigidbody" {mass, drag, angularDrag, useGravity, isKinematic},
/// "CharacterController" {radius, height, stepOffset, slopeLimit}.
/// Values are checked as the components' own setters check them; a refused value fails the entry.
void RegisterPhysicsComponents(ComponentFactories& factories);

}  // namespace engine
