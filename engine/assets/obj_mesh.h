#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// A triangle mesh as content: vertices (position, and normal and texture coordinate when the file has them for
/// every corner) and three indices per triangle, counter-clockwise as the file gives them.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< Empty, or one per position.
    std::vector<Vec2> uvs;      ///< Empty, or one per position.
    std::vector<std::uint32_t> indices;
};

/// Reads a Wavefront OBJ text: "v", "vt", "vn" and "f" lines (corners "p", "p/t", "p//n", "p/t/n", indices from 1
/// or negative from the end), polygons split into fans of triangles; "o", "g", "s", "usemtl", "mtllib" and comments
/// are skipped. A corner that repeats a position/uv/normal triple shares its vertex. Nothing, with the fault and its
/// line in `error`, for an unknown statement, a non-finite number, an index out of range, a face of fewer than
/// three corners, or faces that give normals or uvs for some corners only.
std::optional<MeshData> ParseObjMesh(std::string_view text, std::string* error);

}  // namespace engine
