/*
 * Builds small scenes purely from JSON models and checks that one model gives an object its look,
 * its physics and its part in the navmesh. The fixture puts the component factories, physics and
 * navigation on one Runtime, and Make turns JSON into an instance there. The first test follows a
 * scene from instantiation through physics steps and a navmesh build to the draw snapshot; the
 * second feeds malformed entries and reads the refusals from the Runtime's log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_build_settings.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/draw_snapshot.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"

namespace engine {
namespace {

/// A level made only of content: models whose entries give their look (render), their bodies (physics) and,
/// through their static colliders, the navmesh.
class ContentLevel : public ::testing::Test {
protected:
    ContentLevel() {
        // Both Register calls fill this one service, so a single model may mix render and physics
        // entries.
        auto& factories = rt.AddService<ComponentFactories>();
        RegisterRenderComponents(factories);
        RegisterPhysicsComponents(factories);
        RegisterModelTemplate(rt);
        rt.AddService<PhysicsWorld>(rt);
        auto& navigation = rt.AddService<Navigation>(rt);
        AddStaticColliderGeometry(navigation, rt);
    }
    // Hands the model over as text. Gives null when the model is refused, so callers check the
    // result before using it.
    GameObject* Make(const char* key, const nlohmann::json& model, Vec3 at = {}) {
        return rt.Instantiate(TemplateData{"Model", key, model.dump()}, at);
    }
    Runtime rt;
};

// The box is 1 high, so centred at y = -0.5 it has its top at y = 0.
const nlohmann::json kGround = nlohmann::json::parse(R"({
    "components": [{"type": "MeshRenderer", "primitive": "cube", "color": "#55AA55"},
                   {"type": "BoxCollider", "size": [40, 1, 40]}]})");
// The scale stretches the unit collider to 6 x 4 x 6: centred at y = 2 it stands on the ground and
// covers -3 to 3 in x and z.
const nlohmann::json kBuilding = nlohmann::json::parse(R"({
    "components": [{"type": "MeshRenderer", "primitive": "cube", "color": "#8888CC"},
                   {"type": "BoxCollider", "size": [1, 1, 1]}],
    "scale": [6, 4, 6]})");
// The Rigidbody makes the crate a moving body, which keeps its collider out of the navmesh. Its
// mesh sits on a child, so the draw snapshot has to reach below the root.
const nlohmann::json kCrate = nlohmann::json::parse(R"({
    "components": [{"type": "Rigidbody", "mass": 2},
                   {"type": "BoxCollider", "size": [1, 1, 1]}],
    "children": [{"name": "Look", "components": [{"type": "MeshRenderer", "primitive": "cube",
                                                  "texture": "CRATE"}]}]})");
// There is no Rigidbody here, so it is isTrigger that keeps this sphere out of the navmesh. A cone
// of 180 is still accepted, while the second test has 200 refused.
const nlohmann::json kSensor = nlohmann::json::parse(R"({
    "components": [{"type": "SphereCollider", "radius": 3, "isTrigger": true},
                   {"type": "ParticleSystem", "rate": 5, "color": "#FFCC00", "burst": 4, "maxParticles": 9,
                    "cone": 180, "gravity": -0.5, "cullDistance": 30}]})");

TEST_F(ContentLevel, ModelsBringTheirLookBodiesAndTheNavmeshFromStaticColliders) {
    // Instances are placed where they are made; the model's own root pose is its local layout.
    ASSERT_NE(Make("GROUND", kGround, {0, -0.5f, 0}), nullptr);
    ASSERT_NE(Make("BUILDING", kBuilding, {0, 2, 0}), nullptr);
    GameObject* crate = Make("CRATE", kCrate, {10, 5, 10});
    ASSERT_NE(crate, nullptr);
    GameObject* sensor = Make("SENSOR", kSensor, {-10, 1, -10});
    ASSERT_NE(sensor, nullptr);
    const ParticleEmission& sparks = sensor->GetComponent<ParticleSystem>()->emission;
    EXPECT_EQ(sparks.burstCount, 4);
    EXPECT_EQ(sparks.maxParticles, 9);
    EXPECT_FLOAT_EQ(sparks.coneAngle, 180);
    EXPECT_FLOAT_EQ(sparks.gravityModifier, -0.5f);
    EXPECT_FLOAT_EQ(sparks.cullDistance, 30);
    EXPECT_NE(crate->GetComponent<Rigidbody>(), nullptr);

    // The crate falls and rests on the ground box.
    for (int i = 0; i < 150; ++i) rt.Step(0.02);
    // 150 steps of 0.02 are 3 seconds of falling and settling. A unit box resting on y = 0 has its
    // centre at 0.5.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.1f);

    // The navmesh comes from the ground and the building (not the crate, not the trigger): paths go round.
    NavMeshBuildSettings settings;
    settings.agentRadius = 0.4f;
    settings.cellSize = 0.2f;
    auto& navigation = rt.Service<Navigation>();
    const NavMeshBuild build = navigation.BuildNavMesh(settings);
    ASSERT_TRUE(build) << build.error;
    // The straight line between these points runs through the middle of the building.
    const NavPath path = navigation.navMesh()->FindPath({-8, 0, 0}, {8, 0, 0});
    ASSERT_TRUE(path.ok()) << path.message;
    // An unobstructed path would have two corners, its ends, and a length of 16. Rounding the
    // building at 3.4 (half its width plus the agent radius) takes about 5.7 + 6.8 + 5.7 = 18.2.
    EXPECT_GT(path.corners.size(), 2u);
    EXPECT_GT(path.Length(), 16.5f);
    // A corner is inside the building only if both x and z are within its footprint; 2.9 instead
    // of 3 leaves a little tolerance at the walls.
    for (const Vec3& corner : path.corners) EXPECT_FALSE(std::fabs(corner.x) < 2.9f && std::fabs(corner.z) < 2.9f);

    // Everything drawn comes from content: three meshes with their colours and texture, one particle system.
    const DrawSnapshot snapshot = BuildDrawSnapshot(rt);
    // Ground, building and the crate's child; the sensor has no mesh.
    ASSERT_EQ(snapshot.meshes.size(), 3u);
    EXPECT_EQ(snapshot.particles.size(), 1u);
    int textured = 0;
    for (const auto& mesh : snapshot.meshes) textured += mesh.textureKey == "CRATE";
    EXPECT_EQ(textured, 1);
}

TEST_F(ContentLevel, BadComponentEntriesAreRefusedNamingTheModel) {
    struct Case {
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [1, -2, 1]})", "BoxCollider"},
        {R"({"type": "BoxCollider", "size": [1, 1]})", "\"size\" is not an array of 3 finite numbers"},
        {R"({"type": "SphereCollider", "radius": "big"})", "\"radius\" is not a finite number"},
        {R"({"type": "CapsuleCollider", "direction": "w"})", "\"direction\" is not one of: x y z"},
        {R"({"type": "Rigidbody", "mass": 0})", "Rigidbody"},
        {R"({"type": "MeshRenderer", "primitive": "teapot"})", "\"primitive\" is not one of"},
        {R"({"type": "MeshRenderer", "color": "green"})", "\"color\" is not a colour"},
        {R"({"type": "SpriteRenderer", "sprit": "x"})", "unknown member \"sprit\""},
        {R"({"type": "ParticleSystem", "rate": -1})", "\"rate\" is not a finite number of at least"},
        {R"({"type": "ParticleSystem", "cone": 200})", "\"cone\" is more than 180 degrees"},
        {R"({"type": "ParticleSystem", "maxParticles": -3})", "\"maxParticles\" is not a finite number of at least"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Every case uses the key BROKEN, so a line left from the previous case could satisfy the
        // checks below.
        rt.log().Clear();
        nlohmann::json model;
        model["components"] = nlohmann::json::array({nlohmann::json::parse(c.entry)});
        EXPECT_EQ(Make("BROKEN", model), nullptr);
        EXPECT_TRUE(rt.log().Contains("BROKEN", LogLevel::Error));
        EXPECT_TRUE(rt.log().Contains(c.error)) << (rt.log().Lines().empty() ? "" : rt.log().Lines().back().text);
    }
    // A refused model must leave no partly built object behind in the scene.
    EXPECT_TRUE(rt.Roots(rt.activeSceneHandle()).empty());
}

}  // namespace
}  // namespace engine
