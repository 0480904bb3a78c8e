#pragma once

#include <string>

#include "engine/core/math.h"

namespace engine {

/// How a navmesh is built from level geometry. Lengths in metres, the slope in degrees.
///
/// The level is voxelised in cells of `cellSize` x `cellHeight`; the agent sizes are rounded to whole cells (radius
/// and height up, climb down), so a cell size near a third of the radius keeps corridors true to size. The level is
/// cut into square tiles of `tileSize` cells, each built on its own; tiles make large levels possible (a tile holds
/// at most 65,535 vertices).
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// The highest step an agent walks up.
    float agentMaxClimb = 0.4f;
    /// The steepest walkable slope, in [0, 90).
    float agentMaxSlope = 45.0f;
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
    int tileSize = 64;
    /// Regions smaller than this side (in cells) are dropped, regions smaller than the merge size are merged.
    float regionMinSize = 8.0f;
    float regionMergeSize = 20.0f;
    /// The longest polygon edge along a wall, and the largest distance an outline may stray from the voxels.
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    /// Height detail: sample spacing in cells (below 1: none) and the largest height error in cell heights.
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
    /// How far from a point (half sizes per axis) the queries look for the navmesh below or beside it.
    Vec3 queryHalfExtents{2.0f, 4.0f, 2.0f};
};

/// Empty when the settings can build; otherwise what is wrong, e.g. "cellSize must be positive (got 0)".
std::string ValidateNavMeshBuildSettings(const NavMeshBuildSettings& settings);

}  // namespace engine
