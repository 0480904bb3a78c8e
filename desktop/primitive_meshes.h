#pragma once

#include "engine/assets/obj_mesh.h"
#include "engine/render/mesh_renderer.h"

namespace desktop {

/// The built-in shapes with outward normals and texture coordinates, counter-clockwise seen from outside: a unit
/// cube, a sphere of diameter 1, a capsule 2 high and 1 across, a cylinder 2 high and 1 across, a plane of 10 x 10
/// facing +y, and a quad of 1 x 1 facing -z (towards a camera looking along +z), all centred on the origin.
engine::MeshData PrimitiveMesh(engine::PrimitiveType type);

}  // namespace desktop
