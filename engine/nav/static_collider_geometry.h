#pragma once

namespace engine {

class Navigation;
class NavGeometry;
class Runtime;

/// Adds the active scene's static level geometry, as the physics sees it, to `geometry`: every enabled solid
/// collider on an active object that moves with no rigid body (boxes as solid boxes, triangle meshes and terrains
/// as surfaces, through their transforms). Triggers, bodies, characters and spheres or capsules are left out:
/// they are not ground or walls.
void CollectStaticColliderGeometry(Runtime& runtime, NavGeometry& geometry);

/// Feeds the navigation's navmesh builds from the static colliders: a level's navmesh is then built from what it
/// collides with. Answers the provider's id (`Navigation::RemoveGeometryProvider`).
int AddStaticColliderGeometry(Navigation& navigation, Runtime& runtime);

}  // namespace engine
