/*
 * Builds navmeshes from small box levels, asks them for paths, nearest points and rays, and saves
 * and loads them as bytes. Refused builds, failed paths and refused loads come back as values with
 * a message, and the tests match a telling part of that text. Most tests build a mesh first
 * through BuildOrFail and stop if there is none.
 */
#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "nav_test_level.h"

namespace {

using engine::NavGeometry;
using engine::NavMesh;
using engine::NavMeshBuildSettings;
using engine::NavPathError;
using engine::Vec3;
using navtest::Block;

// Covers x and z from -2 to 2 and rises from y = 0 to y = 4. Its flat top is walkable too, which
// the nearest point test relies on.
const Block kPillar{{0, 2, 0}, {2, 2, 2}};

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed build is just
// recorded here. The result may then be null, which is why callers assert it before use.
std::shared_ptr<NavMesh> BuildOrFail(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
    auto build = NavMesh::Build(geometry, settings);
    EXPECT_TRUE(build) << build.error;
    return build.mesh;
}

TEST(NavMeshBuild, RefusesBadInputWithAClearMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Input that AddTriangles or AddBox refuses is not checked on the spot; the geometry remembers
    // the problem and Build reports it.
    struct Case {
        const char* name;
        NavGeometry geometry;
        NavMeshBuildSettings settings;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", NavGeometry{}, {}, "navmesh geometry is empty"});
    {
        NavGeometry g;
        const std::vector<Vec3> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        // Three points on one line, then a triangle that repeats a corner: both have zero area.
        g.AddTriangles(line, std::vector<int>{0, 1, 2, 0, 0, 1});
        cases.push_back({"degenerate", g, {}, "degenerate: all 2 triangles have no area"});
    }
    {
        NavGeometry g = navtest::Level(10);
        const std::vector<Vec3> tri{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        // Three vertices allow the indices 0 to 2, so the 3 in position 2 is out of range. The
        // message says input 2 because the ground box was added first.
        g.AddTriangles(tri, std::vector<int>{0, 1, 3});
        cases.push_back({"index out of range", g, {}, "geometry input 2: index 2 = 3 is out of range (3 vertices)"});
    }
    {
        NavGeometry g;
        // One bad coordinate is enough to refuse the whole input.
        const std::vector<Vec3> tri{{0, 0, 0}, {0, nan, 1}, {1, 0, 0}};
        g.AddTriangles(tri, std::vector<int>{0, 1, 2});
        cases.push_back({"non-finite vertex", g, {}, "vertex 1 is not finite"});
    }
    {
        NavGeometry g;
        g.AddTriangles(std::vector<Vec3>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, std::vector<int>{0, 1});
        cases.push_back({"index count", g, {}, "index count 2 is not a multiple of 3"});
    }
    {
        NavGeometry g = navtest::Level(10);
        g.AddBox({0, 0, 0}, {1, -1, 1});
        cases.push_back({"negative box", g, {}, "has a negative size"});
    }
    {
        NavGeometry g;
        // A wall alone: nothing to stand on.
        g.AddTriangles(std::vector<Vec3>{{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}},
                       std::vector<int>{0, 1, 2, 0, 2, 3});
        cases.push_back({"no walkable surface", g, {}, "navmesh has no walkable surface"});
    }
    {
        NavMeshBuildSettings s;
        s.cellSize = 0;
        cases.push_back({"cell size", navtest::Level(10), s, "cellSize must be positive"});
    }
    {
        NavMeshBuildSettings s;
        // The range is half open: 90 itself is the first value refused.
        s.agentMaxSlope = 90;
        cases.push_back({"slope", navtest::Level(10), s, "agentMaxSlope must be in [0, 90)"});
    }
    {
        NavMeshBuildSettings s;
        s.agentRadius = 5;  // wider than the whole ground once eroded
        cases.push_back({"agent too wide", navtest::Level(6), s, "no walkable surface"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = NavMesh::Build(c.geometry, c.settings);
        EXPECT_FALSE(build);
        // Looks for the text anywhere in the error, so wording around it may change without
        // breaking the case.
        EXPECT_NE(build.error.find(c.message), std::string::npos) << build.error;
    }
}

TEST(NavMeshBuild, RefusedInputLeavesTheRestOfTheGeometryOut) {
    NavGeometry g = navtest::Level(10);
    const std::size_t before = g.TriangleCount();
    // Index 5 is out of range for three vertices. The call must report that at once and add
    // nothing, not even the vertices, which were fine.
    EXPECT_FALSE(g.AddTriangles(std::vector<Vec3>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, std::vector<int>{0, 1, 5}));
    EXPECT_EQ(g.TriangleCount(), before);
    // Eight are the corners of the ground box.
    EXPECT_EQ(g.VertexCount(), 8u);
}

TEST(NavMeshPath, GoesRoundAnObstacle) {
    const auto mesh = BuildOrFail(navtest::Level(20, {kPillar}), navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    // The small offsets in z tilt the line slightly, but it still runs through the middle of the
    // pillar.
    const auto path = mesh->FindPath({-7, 0, 0.1f}, {7, 0, -0.1f});
    ASSERT_TRUE(path.ok()) << path.message;
    // A straight path has two corners, its start and its end, so a detour needs at least one more.
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the pillar";
    EXPECT_NEAR(path.corners.front().x, -7, 0.2f);
    EXPECT_NEAR(path.corners.back().x, 7, 0.2f);
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_FALSE(navtest::SegmentEntersFootprint(path.corners[i - 1], path.corners[i], kPillar, 0.0f))
            << "segment " << i << " cuts through the pillar";
    // Round the pillar: longer than the straight 14 m, but not by a wide detour.
    EXPECT_GT(path.Length(), 14.3f);
    // Passing the pillar at the agent radius, by way of (-2.4, 2.4) and (2.4, 2.4), takes about
    // 15.2 m, which lies between the two limits.
    EXPECT_LT(path.Length(), 18.0f);
}

TEST(NavMeshPath, FailuresSayWhy) {
    // Two grounds with a 4 m gap between them: each is walkable, neither reaches the other.
    NavGeometry g;
    g.AddBox({-6, -0.5f, 0}, {4, 0.5f, 4});
    g.AddBox({6, -0.5f, 0}, {4, 0.5f, 4});
    const auto mesh = BuildOrFail(g, navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    struct Case {
        Vec3 start, end;
        NavPathError error;
        const char* message;
    };
    // The last two rows have a valid end, so the start must get the blame. A NaN coordinate has to
    // be reported like any point off the mesh.
    const Case cases[] = {
        {{-6, 0, 0}, {6, 0, 0}, NavPathError::NoPath, "no path from"},
        {{-6, 0, 0}, {40, 0, 0}, NavPathError::EndOffMesh, "end (40.00, 0.00, 0.00) is off the navmesh"},
        {{0, 30, 0}, {6, 0, 0}, NavPathError::StartOffMesh, "is off the navmesh"},
        {{NAN, 0, 0}, {6, 0, 0}, NavPathError::StartOffMesh, "is off the navmesh"},
    };
    for (const Case& c : cases) {
        const auto path = mesh->FindPath(c.start, c.end);
        EXPECT_EQ(path.error, c.error) << path.message;
        EXPECT_NE(path.message.find(c.message), std::string::npos) << path.message;
        // A failed path has no corners here, not even the reachable part of the way.
        EXPECT_TRUE(path.corners.empty());
    }
    // After the failures a path within one island must still be found.
    EXPECT_TRUE(mesh->FindPath({-7, 0, 1}, {-5, 0, -1}).ok());
}

TEST(NavMeshQueries, NearestPointAndRay) {
    const auto mesh = BuildOrFail(navtest::Level(20, {kPillar}), navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    engine::NavPoint point;
    // The point floats 1.5 m above the ground and still finds it with the default reach.
    ASSERT_TRUE(mesh->SamplePosition({5, 1.5f, 5}, point));
    EXPECT_NEAR(point.position.x, 5, 0.01f);
    EXPECT_NEAR(point.position.y, 0, 0.25f);
    EXPECT_NE(point.polygon, 0u);
    // Inside the pillar's footprint, at ground height, the nearest walkable point is outside it, past the agent's
    // radius; reaching high enough finds the pillar's top instead.
    ASSERT_TRUE(mesh->SamplePosition({0.5f, 0, 0}, point, {4, 1, 4}));
    EXPECT_NEAR(point.position.y, 0, 0.25f);
    // The larger of the two offsets tells how far out the point is from a square footprint: 2 for
    // the pillar plus 0.4 for the agent radius, less 0.1 for rounding to cells.
    EXPECT_GE(std::max(std::fabs(point.position.x), std::fabs(point.position.z)), 2.3f);
    // From y = 3.5 with a vertical reach of 1, the top at 4 is within range and the ground at 0 is
    // not.
    ASSERT_TRUE(mesh->SamplePosition({0.5f, 3.5f, 0}, point, {4, 1, 4}));
    EXPECT_NEAR(point.position.y, 4, 0.25f);
    EXPECT_FALSE(mesh->SamplePosition({50, 0, 50}, point));

    const auto blocked = mesh->Raycast({-7, 0, 0}, {7, 0, 0});
    ASSERT_EQ(blocked.error, NavPathError::None);
    EXPECT_TRUE(blocked.hit);
    EXPECT_NEAR(blocked.position.x, -2.4f, 0.3f);  // the pillar's face less the agent radius
    // The normal points back towards the start of the ray, which is the -x direction.
    EXPECT_LT(blocked.normal.x, -0.9f);
    // Runs past the pillar, which ends at z = 2, so the ray covers its full length and the
    // fraction is 1.
    const auto open = mesh->Raycast({-7, 0, 5}, {7, 0, 5});
    EXPECT_FALSE(open.hit);
    EXPECT_FLOAT_EQ(open.fraction, 1.0f);
    // Starting off the mesh is an error of its own and not a ray that hit nothing.
    EXPECT_EQ(mesh->Raycast({0, 40, 0}, {1, 40, 0}).error, NavPathError::StartOffMesh);
}

TEST(NavMeshBuild, LargeLevelsSpanManyTiles) {
    std::vector<Block> blocks;
    // Seven blocks at x = -24, -16 and so on up to 24, each 3 m wide and 12 m deep.
    for (int i = -3; i <= 3; ++i)
        blocks.push_back({{i * 8.0f, 2, 0}, {1.5f, 2, 6}});
    auto settings = navtest::SmallLevelSettings();
    settings.tileSize = 32;
    const auto mesh = BuildOrFail(navtest::Level(60, blocks), settings);
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->TileCount(), 50);
    // The walkable area: the ground less the agent's radius at its rim.
    EXPECT_NEAR(mesh->boundsMin().x, -29.5f, 0.3f);
    // The ground ends at 30 and the agent radius takes 0.4 off, so the rim is near 29.6, within
    // the tolerance of 0.3.
    EXPECT_NEAR(mesh->boundsMax().z, 29.5f, 0.3f);
    const auto path = mesh->FindPath({-28, 0, -28}, {28, 0, 28});
    ASSERT_TRUE(path.ok()) << path.message;
    // No path can be shorter than the straight line of about 79.2 m; the 0.5 allows for both ends
    // being moved onto the mesh.
    EXPECT_GT(path.Length(), std::hypot(56.0f, 56.0f) - 0.5f);
}

TEST(NavMeshBake, RoundTripGivesTheSamePaths) {
    const auto mesh = BuildOrFail(navtest::Level(20, {kPillar}), navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    const auto bytes = mesh->Save();
    const auto loaded = NavMesh::Load(bytes);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.mesh->TileCount(), mesh->TileCount());
    EXPECT_EQ(loaded.mesh->PolygonCount(), mesh->PolygonCount());
    EXPECT_EQ(loaded.mesh->settings().agentRadius, mesh->settings().agentRadius);
    const auto a = mesh->FindPath({-7, 0, 0.1f}, {7, 0, -0.1f});
    const auto b = loaded.mesh->FindPath({-7, 0, 0.1f}, {7, 0, -0.1f});
    ASSERT_TRUE(b.ok());
    // Checked before the loop, which indexes both lists by the size of the first.
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (std::size_t i = 0; i < a.corners.size(); ++i)
        EXPECT_EQ(a.corners[i], b.corners[i]);
    // Saving the loaded mesh must give back the same bytes, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(loaded.mesh->Save(), bytes);
}

TEST(NavMeshBake, RefusesForeignAndDamagedData) {
    const auto mesh = BuildOrFail(navtest::Level(8), navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    const auto bytes = mesh->Save();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a baked navmesh"});
    // As long as a real bake, so its size cannot be what gives it away.
    cases.push_back({"foreign", std::vector<std::uint8_t>(bytes.size(), 0x41), "not a baked navmesh"});
    cases.push_back({"truncated", {bytes.begin(), bytes.end() - 10}, "truncated"});
    auto trailing = bytes;
    trailing.push_back(0);
    cases.push_back({"trailing", trailing, "trailing bytes"});
    auto version = bytes;
    // Byte 8 is part of the stored format version, as the expected message shows. If the header
    // layout changes, this index has to move with it.
    version[8] = 9;
    cases.push_back({"version", version, "format version 9"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = NavMesh::Load(c.data);
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.error.find(c.message), std::string::npos) << loaded.error;
    }
}

TEST(NavMeshBake, SurvivesAnyDamagedByte) {
    // Every byte in turn is spoiled; whatever loads must still answer queries safely (the sanitisers watch).
    const auto mesh = BuildOrFail(navtest::Level(8, {{{0, 1, 0}, {1, 1, 1}}}), navtest::SmallLevelSettings());
    ASSERT_TRUE(mesh);
    const auto bytes = mesh->Save();
    int refused = 0;
    // Each pass copies and loads the whole bake, so the work grows with the square of its size; a
    // larger level would slow this test down quickly.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto damaged = bytes;
        // XOR with a value other than zero changes the byte whatever it held: 0x00 becomes 0xA5,
        // for example. Each pass starts from a fresh copy, so one byte is wrong at a time.
        damaged[i] ^= 0xA5;
        const auto loaded = NavMesh::Load(damaged);
        // Both outcomes are accepted, since a changed byte may still leave a mesh that loads.
        if (!loaded) {
            ++refused;
            // Searching backwards from position 0 can match at the very start alone, so this is a
            // prefix check.
            EXPECT_EQ(loaded.error.rfind("baked navmesh refused: ", 0), 0u);
            continue;
        }
        (void)loaded.mesh->FindPath({-3, 0, -3}, {3, 0, 3});
        (void)loaded.mesh->Raycast({-3, 0, 0}, {3, 0, 0});
    }
    // Without this, a loader that accepted everything would pass the test.
    EXPECT_GT(refused, 0);
}

}  // namespace
