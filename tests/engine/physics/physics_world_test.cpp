/*
 * Checks the 3D physics world from stepping and contacts through triggers, queries, body settings
 * and terrain to refused input. Tests build a scene with the fixture's helpers, advance it in
 * fixed steps and compare poses, recorded events or query hits with values worked out from the
 * geometry. Triggers and queries have their own fixtures with a prepared scene. New objects can be
 * found by queries without a step, but events and motion need one. Long runs are repeated in
 * separate runtimes to show that equal inputs give equal bits.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"
#include "physics_fixture.h"

namespace vexor_test {
namespace {

// ---------------------------------------------------------------- stepping

/// A small pile: boxes and spheres dropped on the ground with spin, so contacts, friction and rotation all play.
std::vector<float> RunPile(int steps) {
    // Each call has its own runtime, so a second run cannot inherit cached contacts or object ids
    // from the first.
    Runtime rt;
    rt.AddService<PhysicsWorld>(rt);
    GameObject* ground = rt.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = rt.CreateGameObject("Body" + std::to_string(i));
        // Body i starts 1.1 m above body i - 1 with a small sideways shift, so the column topples
        // instead of stacking. The last one, i = 11, starts at (0.6, 13.1, 0.2).
        o->transform().SetPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
        o->transform().SetRotation(AboutZ(static_cast<float>(i) * 17.0f));
        // Odd bodies become spheres and even ones boxes, which brings sphere, box and mixed
        // contacts into the pile.
        if (i % 2) o->AddComponent<SphereCollider>()->SetRadius(0.4f);
        else o->AddComponent<BoxCollider>()->SetSize({0.8f, 0.6f, 0.7f});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetAngularVelocity({0.5f, static_cast<float>(i), 0});
        bodies.push_back(o);
    }
    for (int s = 0; s < steps; ++s) rt.Step(0.02);
    std::vector<float> poses;
    for (GameObject* o : bodies) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        // Seven floats per body, in order of creation: position first, then rotation. The index
        // used in the determinism test depends on this layout.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalPosesOver1000Steps) {
    const std::vector<float> first = RunPile(1000);
    const std::vector<float> second = RunPile(1000);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
    // And the pile really moved: the top body fell by metres.
    EXPECT_LT(first[11 * 7 + 1], 5.0f);
}

TEST_F(PhysicsFixture, NoStepAtTimeScaleZero) {
    Ground();
    Rigidbody* ball = DynamicSphere("Ball", {0, 5, 0});
    rt.time().timeScale = 0;
    Steps(50);
    // Exact equality is intended: a skipped step must not touch the pose or let gravity build up
    // speed for later.
    EXPECT_EQ(ball->transform().position().y, 5.0f);
    EXPECT_EQ(ball->velocity().y, 0.0f);
    // Time runs again to show that the ball was merely paused and that the scene could move at
    // all.
    rt.time().timeScale = 1;
    Steps(5);
    EXPECT_LT(ball->transform().position().y, 5.0f);
}

TEST_F(PhysicsFixture, DynamicBodyFallsOntoABoxAndRests) {
    Box("Crate", {0, 1, 0}, {2, 2, 2});  // Top at y = 2.
    GameObject* block = Box("Block", {0.2f, 6, 0}, {1, 1, 1});
    auto* rb = block->AddComponent<Rigidbody>();
    rb->SetMass(3);
    Steps(200);
    // The crate's top is at 2 and the block is 1 m high, so its centre rests at 2.5. The small
    // velocity limit also rules out jitter.
    EXPECT_NEAR(block->transform().position().y, 2.5f, 0.03f);
    EXPECT_NEAR(block->transform().position().x, 0.2f, 0.05f);
    EXPECT_LT(rb->velocity().Length(), 0.05f);
}

/// A level of many boxes: once it has loaded the broad phase rebuilds its trees, and every box must still be found
/// by rays and by pair searches, also after scenery joins and leaves the rebuilt trees.
TEST_F(PhysicsFixture, ALoadedLevelsSceneryStaysFoundAfterTheTreesAreRebuilt) {
    Ground();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 64; ++i) {
        // Heights run from 1 to 5, so neighbours differ. Box 9 gets 63 % 5 = 3 and height 4; box
        // 27 gets 189 % 5 = 4 and height 5. Half the height as centre stands each box on the
        // ground.
        const float height = 1.0f + static_cast<float>((i * 7) % 5);
        boxes.push_back(Box("Box" + std::to_string(i), {static_cast<float>(i % 8) * 4 - 14, height / 2,
                                                        static_cast<float>(i / 8) * 4 - 14}, {2, height, 2}));
    }
    Steps(5);
    const auto topOf = [&](int i) {
        const Vec3 at = boxes[static_cast<std::size_t>(i)]->transform().position();
        // The ray starts 10 m above the centre and ends 10 m below it, beneath the ground's
        // surface. A box lost from the tree therefore shows up as a hit on Ground and not as a
        // miss.
        return world.Raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, 20);
    };
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        auto hit = topOf(i);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject().name(), "Box" + std::to_string(i));
    }
    // The position is copied first, because boxes[9] dangles after DestroyImmediate and must not
    // be read again.
    const Vec3 gone = boxes[9]->transform().position();
    rt.DestroyImmediate(boxes[9]);
    // Late stands at z = 20, beyond the grid's last row at 14, so nothing else but the ground lies
    // under the ray that looks for it.
    GameObject* late = Box("Late", {0, 10.5f, 20}, {2, 1, 2});
    Steps(1);
    auto through = world.Raycast(gone + Vec3{0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(through);
    EXPECT_EQ(through->gameObject().name(), "Ground");
    auto onLate = world.Raycast({0, 20, 20}, {0, -1, 0}, 30);
    ASSERT_TRUE(onLate);
    EXPECT_EQ(&onLate->gameObject(), late);
    // A body dropped on a box of the rebuilt tree lands on it.
    GameObject* block = Box("Block", boxes[27]->transform().position() + Vec3{0, 8, 0}, {1, 1, 1});
    block->AddComponent<Rigidbody>();
    Steps(200);
    // A box standing on y = 0 has its top at twice its centre height: 2.5 * 2 = 5 for box 27. The
    // 1 m block then rests at 5.5.
    const float top = boxes[27]->transform().position().y * 2;
    EXPECT_NEAR(block->transform().position().y, top + 0.5f, 0.05f);
}

TEST_F(PhysicsFixture, CollisionEnterCarriesTheOthersLayerPointAndRelativeVelocity) {
    GameObject* ground = Ground();
    ground->SetLayer(8);
    Rigidbody* ball = DynamicSphere("Ball", {0, 2, 0});
    auto* rec = ball->gameObject().AddComponent<EventRecorder>();
    auto* groundRec = ground->AddComponent<EventRecorder>();
    Steps(80);
    // One enter for the whole landing: resting contact in the following steps must not be reported
    // as a new collision.
    ASSERT_EQ(rec->collisions.size(), 1u);
    const Collision& c = rec->collisions[0];
    EXPECT_EQ(c.layer(), 8);
    EXPECT_EQ(&c.gameObject(), ground);
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    EXPECT_GT(c.normal.y, 0.9f);               // From the ground towards the ball.
    EXPECT_LT(c.relativeVelocity.y, -4.0f);    // It came down at about sqrt(2 g 1.5).
    ASSERT_EQ(groundRec->collisions.size(), 1u);
    EXPECT_EQ(&groundRec->collisions[0].gameObject(), &ball->gameObject());
    // The two sides receive mirrored data: the ground's normal and relative velocity have the
    // opposite sign to the ball's.
    EXPECT_LT(groundRec->collisions[0].normal.y, -0.9f);
    EXPECT_GT(groundRec->collisions[0].relativeVelocity.y, 4.0f);
    // Moving the ball away by its transform must end the contact, just as bouncing off would.
    ball->transform().SetPosition({0, 10, 0});
    Steps(2);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"hit Ground", "unhit Ground"}));
}

TEST_F(PhysicsFixture, IgnoredLayersPassThroughEachOther) {
    Ground()->SetLayer(3);
    Rigidbody* ball = DynamicSphere("Ghost", {0, 2, 0});
    ball->gameObject().SetLayer(4);
    world.IgnoreLayerCollision(3, 4);
    // Asked with the layers swapped, because the setting belongs to the pair and not to an order.
    EXPECT_TRUE(world.GetIgnoreLayerCollision(4, 3));
    Steps(60);
    // The ground slab ends at y = -1, so below that the ball has passed right through it.
    EXPECT_LT(ball->transform().position().y, -1.0f);
}

// ---------------------------------------------------------------- triggers

class TriggerTest : public PhysicsFixture {
protected:
    void SetUp() override {
        // The zone covers x -1..1 and y 0..2. It has no Rigidbody, so events depend on the other
        // object having one.
        zone = Box("Zone", {0, 1, 0}, {2, 2, 2});
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
        zoneEvents = zone->AddComponent<EventRecorder>();
    }
    /// A kinematic capsule, the way enemies move.
    GameObject* Walker(std::string name, std::string tag, Vec3 at, int layer = 0) {
        GameObject* o = rt.CreateGameObject(std::move(name));
        o->SetTag(std::move(tag));
        o->SetLayer(layer);
        o->transform().SetPosition(at);
        o->AddComponent<CapsuleCollider>();
        // Kinematic means that the test places the walker by its transform; gravity does not pull
        // it out of the zone between steps.
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return o;
    }
    GameObject* zone = nullptr;
    EventRecorder* zoneEvents = nullptr;
};

TEST_F(TriggerTest, EnterAndExitOnceEachWithTheOthersTagAndLayer) {
    GameObject* enemy = Walker("Enemy_1", "Enemy", {-5, 1, 0}, 9);
    auto* enemyEvents = enemy->AddComponent<EventRecorder>();
    Collider* seen = nullptr;
    // Hands the other collider back to the test through a pointer, so tag and layer can be checked
    // after the walk. It sits beside the recorder on the same object, and both must hear the
    // event.
    struct TagProbe : Component, ITriggerListener {
        Collider** out;
        explicit TagProbe(Collider** o) : out(o) {}
        void OnTriggerEnter(Collider& other) override { *out = &other; }
    };
    zone->AddComponent<TagProbe>(&seen);
    for (int i = 0; i <= 100; ++i) {
        // Goes from x = -5 to 5 in 0.1 m steps. The centre alone spends about 2 / 0.1 = 20 steps
        // inside the zone, which makes more than 10 stays a modest demand.
        enemy->transform().SetPosition({-5.0f + 0.1f * static_cast<float>(i), 1, 0});
        rt.Step(0.02);
    }
    EXPECT_EQ(zoneEvents->events, (std::vector<std::string>{"enter Enemy_1", "exit Enemy_1"}));
    EXPECT_EQ(enemyEvents->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_GT(zoneEvents->stays, 10);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->CompareTag("Enemy"));
    EXPECT_EQ(seen->gameObject().layer(), 9);
}

TEST_F(TriggerTest, ExitWhenTheOtherIsDestroyedOrDisabledInside) {
    GameObject* a = Walker("A", "Enemy", {0, 1, 0});
    GameObject* b = Walker("B", "Player", {0.5f, 1, 0});
    Steps(2);
    ASSERT_EQ(zoneEvents->events, (std::vector<std::string>{"enter A", "enter B"}));
    rt.Destroy(a);
    b->SetActive(false);
    Steps(3);
    // B leaves first although A was destroyed first: deactivation takes effect at once, while
    // Destroy waits for a step. Both names must still be readable when the exits are recorded.
    EXPECT_EQ(zoneEvents->events, (std::vector<std::string>{"enter A", "enter B", "exit B", "exit A"}));
    b->SetActive(true);
    Steps(1);
    // Reactivating B inside the zone counts as a new entry, so the old overlap must have been
    // forgotten.
    EXPECT_EQ(zoneEvents->events.back(), "enter B");
}

TEST_F(TriggerTest, ListenerDestroyingTheOtherOnEnterGetsOneExitAndNoStay) {
    struct Eater : Component, ITriggerListener {
        // Destroys the other object while the world is still delivering events, the hardest moment
        // for it: the pair must not be touched through stale pointers afterwards.
        void OnTriggerEnter(Collider& other) override { runtime().DestroyImmediate(&other.gameObject()); }
    };
    zone->AddComponent<Eater>();
    Walker("Snack", "Pickup", {0, 1, 0});
    Steps(3);
    EXPECT_EQ(zoneEvents->events, (std::vector<std::string>{"enter Snack", "exit Snack"}));
    // The object was gone before any stay was due, so the count must remain zero through all three
    // steps.
    EXPECT_EQ(zoneEvents->stays, 0);
}

TEST_F(TriggerTest, LayersThatDoNotCollideGiveNoEventsAndStaticsNeverTrigger) {
    // The zone is on layer 0 and Hidden on layer 5. Hidden is kinematic and stands in the zone, so
    // without this line it would trigger an enter.
    world.IgnoreLayerCollision(0, 5);
    Walker("Hidden", "Enemy", {0, 1, 0}, 5);
    Box("Scenery", {0.5f, 1, 0}, {1, 1, 1});  // Static solid inside a static trigger: nothing moves, nothing told.
    Steps(5);
    EXPECT_TRUE(zoneEvents->events.empty());
}

// The roles are reversed here: the trigger sits on the kinematic body and the solid is static. One
// moving side is enough for an event.
TEST_F(TriggerTest, ATriggerOnAMovingBodyFindsStaticScenery) {
    GameObject* sensor = Walker("Sensor", "Untagged", {10, 1, 0});
    sensor->GetComponent<CapsuleCollider>()->SetIsTrigger(true);
    auto* events = sensor->AddComponent<EventRecorder>();
    Box("Wall", {10, 1, 3}, {1, 2, 1});
    Steps(2);
    EXPECT_TRUE(events->events.empty());
    // The wall covers z 2.5..3.5, so the sensor's centre is now inside it; at z = 0 it was 2.5 m
    // from the nearest face.
    sensor->transform().SetPosition({10, 1, 2.6f});
    Steps(2);
    EXPECT_EQ(events->events, (std::vector<std::string>{"enter Wall"}));
}

// ---------------------------------------------------------------- queries

class QueryTest : public PhysicsFixture {
protected:
    void SetUp() override {
        // Four unit boxes stand in a row along +z, with front faces at 1.5, 3.5, 5.5 and 7.5. They
        // differ in layer and trigger state, so a ray's filter can be read from which one it hits
        // first.
        Box("Near", {0, 0, 2}, {1, 1, 1}, 1);
        Box("Sensor", {0, 0, 4}, {1, 1, 1}, 0)->GetComponent<BoxCollider>()->SetIsTrigger(true);
        Box("Far", {0, 0, 6}, {1, 1, 1}, 0)->SetTag("Wall");
        Box("Quiet", {0, 0, 8}, {1, 1, 1}, kIgnoreRaycastLayer);
    }
};

TEST_F(QueryTest, RaysHonourLayerMasksAndTriggerInclusion) {
    struct Case {
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const char* nearest;
        std::vector<std::string> all;
    };
    // The default mask leaves out the layer of Quiet, which is why Quiet appears only when the
    // mask starts from all layers. The last case uses a layer with no objects and must find
    // nothing.
    const Case cases[] = {
        {kDefaultRaycastLayers, QueryTriggerInteraction::Collide, "Near", {"Near", "Sensor", "Far"}},
        {kDefaultRaycastLayers & ~LayerBit(1), QueryTriggerInteraction::Collide, "Sensor", {"Sensor", "Far"}},
        {kDefaultRaycastLayers & ~LayerBit(1), QueryTriggerInteraction::Ignore, "Far", {"Far"}},
        {kAllLayers & ~LayerBit(0) & ~LayerBit(1), QueryTriggerInteraction::Collide, "Quiet", {"Quiet"}},
        {LayerBit(7), QueryTriggerInteraction::Collide, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearest ? c.nearest : "none");
        auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 20, c.mask, c.triggers);
        if (!c.nearest) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->gameObject().name(), c.nearest);
        }
        std::vector<std::string> names;
        for (const auto& h : world.RaycastAll({0, 0, 0}, {0, 0, 1}, 20, c.mask, c.triggers))
            names.push_back(h.gameObject().name());
        // Comparing whole lists checks the order as well: hits have to come sorted from near to
        // far.
        EXPECT_EQ(names, c.all);
    }
}

TEST_F(QueryTest, HitsGivePointNormalDistanceAndTag) {
    auto hit = world.Raycast({0, 0, 5}, {0, 0, 3}, 10);  // Direction need not be unit length.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag(), "Wall");
    // Far begins at z = 5.5, half a metre from the start. Were the direction not normalised, its
    // length of 3 would turn this into about 0.17.
    EXPECT_NEAR(hit->distance, 0.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 5.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(world.Raycast({0, 0, 5}, {0, 0, 1}, 0.4f));  // Too short.
    // Changes the default for queries that pass no trigger argument. From z = 3 the trigger at 3.5
    // would otherwise be the first hit.
    world.SetQueriesHitTriggers(false);
    auto solid = world.Raycast({0, 0, 3}, {0, 0, 1}, 10);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->gameObject().name(), "Far");
}

TEST_F(QueryTest, SphereCastAndOverlapSphere) {
    auto sweep = world.SphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, 20);  // Passes beside the boxes, grazing them.
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->gameObject().name(), "Near");
    // Box edges are rounded by the library's 4 cm collision margin, so a grazing sweep stops a little later.
    EXPECT_NEAR(sweep->distance, 1.5f - std::sqrt(0.5f * 0.5f - 0.4f * 0.4f), 0.04f);
    // At x = 1.1 the gap is 0.6 m, more than the radius, so the sweep misses.
    EXPECT_FALSE(world.SphereCast({1.1f, 0, 0}, 0.5f, {0, 0, 1}, 20));
    std::vector<std::string> names;
    // The sphere reaches from z = 1.8 to 4.2, into Near, which ends at 2.5, and Sensor, which
    // begins at 3.5. Far starts beyond it.
    for (Collider* c : world.OverlapSphere({0, 0, 3}, 1.2f)) names.push_back(c->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Sensor"}));
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 1.2f, kAllLayers, QueryTriggerInteraction::Ignore).size(), 1u);
}

TEST_F(PhysicsFixture, RayHitsTheChildColliderOfACompoundBody) {
    GameObject* car = rt.CreateGameObject("Car");
    car->transform().SetPosition({0, 5, 0});
    car->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 1});
    // Roof is a child with a collider but no Rigidbody, so it becomes part of the car's body. A
    // hit must still name the child as the object and the parent's body as the rigidbody.
    GameObject* roof = rt.CreateGameObject("Roof", car);
    roof->transform().SetLocalPosition({0, 1, 0});
    roof->SetLayer(6);
    roof->AddComponent<BoxCollider>();
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto hit = world.Raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), "Roof");
    EXPECT_EQ(hit->rigidbody(), rb);
    // The roof's centre is at 5 + 1 = 6 and the default box is 1 m high, so its top is at 6.5. The
    // car's own top is at 5 + 0.25.
    EXPECT_NEAR(hit->point.y, 6.5f, 1e-3f);
    // The mask is tested against the collider that was hit, not against the whole body: hiding the
    // roof's layer must leave the car visible beneath it.
    auto below = world.Raycast({0, 10, 0}, {0, -1, 0}, 20, kAllLayers & ~LayerBit(6));
    ASSERT_TRUE(below);
    EXPECT_EQ(below->gameObject().name(), "Car");
    EXPECT_NEAR(below->point.y, 5.25f, 1e-3f);
}

TEST_F(PhysicsFixture, BoundsFollowRotationScaleAndCentre) {
    GameObject* o = Box("Beam", {1, 2, 3}, {2, 1, 1});
    o->transform().SetLocalScale({2, 1, 1});
    auto* box = o->GetComponent<BoxCollider>();
    box->SetCenter({0, 1, 0});
    Steps(1);
    Bounds b = box->bounds();
    // The object is at y = 2 and the collider's centre is 1 higher. The x size is 2 times the
    // scale of 2.
    EXPECT_NEAR(b.center.y, 3.0f, 1e-4f);
    EXPECT_NEAR(b.size().x, 4.0f, 1e-3f);
    o->transform().SetRotation(Quat{0, std::sin(0.7853982f), 0, std::cos(0.7853982f)});  // 90 degrees about y.
    // The step lets the collider take over the changed transform before its bounds are read.
    Steps(1);
    b = box->bounds();
    // After a quarter turn about y the long side of 4 lies along z and the side of 1 along x.
    EXPECT_NEAR(b.size().z, 4.0f, 1e-3f);
    EXPECT_NEAR(b.size().x, 1.0f, 1e-3f);
    box->SetEnabled(false);
    EXPECT_EQ(box->bounds().size(), Vec3{});
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsFixture, ForceModesAndConstraints) {
    world.SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float expectedVx;  // After one step of 0.02 s with mass 2 and a push of 4.
    };
    // Force divides by mass and multiplies by time, Acceleration ignores mass, Impulse ignores
    // time and VelocityChange ignores both: 0.04, 0.08, 2 and 4 m/s.
    const Case cases[] = {{ForceMode::Force, 4.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, 4.0f * 0.02f},
                          {ForceMode::Impulse, 4.0f / 2},
                          {ForceMode::VelocityChange, 4.0f}};
    float z = 0;
    for (const Case& c : cases) {
        // Bodies are 3 m apart in z, so those left over from earlier cases cannot touch the new
        // one.
        Rigidbody* rb = DynamicSphere("Body", {0, 0, z += 3});
        rb->SetMass(2);
        rb->SetAngularDrag(0);
        rb->AddForce({4, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4f) << static_cast<int>(c.mode);
    }
    Rigidbody* locked = DynamicSphere("Locked", {0, 0, -5});
    // The flags combine as bits. Movement along z stays free, which shows below that the
    // constraint stops just the chosen axes.
    locked->SetConstraints(FreezeRotation | FreezePositionY);
    locked->AddTorque({0, 10, 0}, ForceMode::VelocityChange);
    locked->AddForce({0, 5, 1}, ForceMode::VelocityChange);
    Steps(5);
    EXPECT_EQ(locked->angularVelocity(), Vec3{});
    EXPECT_EQ(locked->velocity().y, 0.0f);
    EXPECT_NEAR(locked->velocity().z, 1.0f, 1e-5f);
}

TEST_F(PhysicsFixture, DragSlowsAndCentreOfMassMovesTheBodyFrame) {
    world.SetGravity({0, 0, 0});
    Rigidbody* rb = DynamicSphere("Puck", {0, 0, 0});
    rb->SetDrag(2);
    rb->SetVelocity({10, 0, 0});
    Steps(1);
    // The expected damping is v / (1 + drag * dt) = 10 / 1.04 = 9.615. The simpler v * (1 - drag *
    // dt) gives 9.6, which the tolerance of 0.01 tells apart.
    EXPECT_NEAR(rb->velocity().x, 10.0f / (1 + 2 * 0.02f), 0.01f);
    rb->SetCenterOfMass({0, -1, 0});
    EXPECT_NEAR(rb->worldCenterOfMass().y, -1.0f, 1e-4f);
    const Vec3 before = rb->transform().position();
    // Stops the puck first, so that any movement measured afterwards comes from shifting the
    // centre of mass.
    rb->SetVelocity({});
    Steps(3);
    EXPECT_NEAR((rb->transform().position() - before).Length(), 0.0f, 1e-4f);  // The object did not jump.
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Ground();
    GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    Rigidbody* ball = DynamicSphere("Ball", {0, 0.5f, 0});
    // Lets the ball settle on the ground before the pusher starts moving.
    Steps(20);
    for (int i = 0; i < 100; ++i) {
        pusher->transform().SetPosition({-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0});
        rt.Step(0.02);
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.95f, 1e-4f);  // Untouched by the contact.
    // The pusher's front face ends at 1.95 + 0.5 = 2.45, and the ball has to be ahead of it.
    EXPECT_GT(ball->transform().position().x, 2.3f);
    // No velocity was set: the body derives it from the movement of its transform, 0.05 m per 0.02
    // s.
    EXPECT_NEAR(kin->velocity().x, 2.5f, 0.01f);
}

TEST_F(PhysicsFixture, TeleportingADynamicBodyByItsTransform) {
    Rigidbody* ball = DynamicSphere("Ball", {0, 10, 0});
    Steps(10);
    ball->transform().SetPosition({5, 20, 0});
    // The position change does not clear the speed gained in ten steps of falling, so the test
    // does. One step from rest then drops the ball by about 0.004 m, within the tolerance.
    ball->SetVelocity({});
    Steps(1);
    EXPECT_NEAR(ball->transform().position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(ball->transform().position().y, 20.0f, 0.01f);
}

// ---------------------------------------------------------------- meshes and terrain

TEST_F(PhysicsFixture, TerrainSampleHeightMatchesTheCollisionSurface) {
    GameObject* t = rt.CreateGameObject("Terrain");
    // The offset makes world and terrain coordinates differ. The terrain spans x -10..20 and z
    // -10..10, in cells of 30 / 3 = 10 by 20 / 2 = 10.
    t->transform().SetPosition({-10, 1, -10});
    auto* terrain = t->AddComponent<TerrainCollider>();
    // 4 x 3 samples, uneven so each cell's diagonal matters.
    ASSERT_TRUE(terrain->SetHeights(4, 3, {0, 0.5f, 0.2f, 1, 0.1f, 0.9f, 0.3f, 0.0f, 0.6f, 0.2f, 0.8f, 0.4f}, {30, 10, 20}));
    EXPECT_EQ(terrain->size(), (Vec3{30, 10, 20}));
    const Vec3 probes[] = {{-9, 0, -9}, {-2.5f, 0, -4}, {3, 0, 1}, {7.2f, 0, 8.5f}, {12, 0, 6}, {-1, 0, -1}};
    for (Vec3 p : probes) {
        auto hit = world.Raycast({p.x, 50, p.z}, {0, -1, 0}, 100);
        ASSERT_TRUE(hit) << p.x << "," << p.z;
        EXPECT_EQ(&hit->gameObject(), t);
        // SampleHeight takes a world position but measures from the terrain's own base, so its y
        // of 1 is added before comparing with the ray.
        EXPECT_NEAR(terrain->SampleHeight(p) + 1, hit->point.y, 0.01f) << p.x << "," << p.z;
    }
    EXPECT_NEAR(terrain->SampleHeight({-100, 0, -100}), 0.0f, 1e-5f);  // Clamped to the corner sample.
}

TEST_F(PhysicsFixture, MeshColliderIsSolidForRaysAndBodies) {
    GameObject* ramp = rt.CreateGameObject("Ramp");
    auto* mesh = ramp->AddComponent<MeshCollider>();
    // Two triangles share the diagonal from the first to the third corner, wound so that their
    // normals point up.
    ASSERT_TRUE(mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}));
    // Like the ball below, this ray meets the mesh on the shared diagonal x = z, where a gap
    // between the triangles would let it through.
    auto hit = world.Raycast({1, 5, 1}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
    Rigidbody* ball = DynamicSphere("Ball", {0, 2, 0});
    Steps(100);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    GameObject* carried = rt.CreateGameObject("Carried");
    carried->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    // Adding the body makes the mesh dynamic, which is refused with an error; the mesh itself was
    // valid.
    carried->AddComponent<Rigidbody>();
    EXPECT_TRUE(rt.log().Contains("a dynamic Rigidbody cannot carry a triangle mesh", LogLevel::Error));
}

// ---------------------------------------------------------------- bad input

TEST_F(PhysicsFixture, BadValuesAreRefusedWithAClearLogLine) {
    GameObject* o = Box("Thing", {0, 0, 0}, {1, 1, 1});
    auto* box = o->GetComponent<BoxCollider>();
    auto* sphere = o->AddComponent<SphereCollider>();
    auto* capsule = o->AddComponent<CapsuleCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    auto* mesh = rt.CreateGameObject("Mesh")->AddComponent<MeshCollider>();
    auto* terrain = rt.CreateGameObject("Terrain")->AddComponent<TerrainCollider>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<bool()> set;
        const char* logged;
    };
    // One bad value per case, so the expected text shows which rule refused it. For the index case
    // the mesh has a single vertex, so index 1 is already out of range; a 2 by 2 terrain needs 4
    // heights.
    const Case cases[] = {
        {"zero box", [&] { return box->SetSize({0, 1, 1}); }, "size must be positive and finite"},
        {"negative box", [&] { return box->SetSize({1, -1, 1}); }, "size must be positive and finite"},
        {"nan box", [&] { return box->SetSize({nan, 1, 1}); }, "size must be positive and finite"},
        {"negative radius", [&] { return sphere->SetRadius(-1); }, "radius must be positive"},
        {"infinite height", [&] { return capsule->SetHeight(inf); }, "height must be positive"},
        {"axis 3", [&] { return capsule->SetDirection(3); }, "direction must be 0"},
        {"nan centre", [&] { return box->SetCenter({0, nan, 0}); }, "centre must be finite"},
        {"zero mass", [&] { return rb->SetMass(0); }, "mass must be positive"},
        {"nan force", [&] { return rb->AddForce({nan, 0, 0}); }, "force must be finite"},
        {"index out of range", [&] { return mesh->SetMesh({{0, 0, 0}}, {0, 0, 1}); }, "outside the 1 vertices"},
        {"partial triangle", [&] { return mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}); }, "whole triangles"},
        {"terrain count", [&] { return terrain->SetHeights(2, 2, {0, 0, 0}, {1, 1, 1}); }, "expected 4 heights"},
        {"terrain range", [&] { return terrain->SetHeights(2, 2, {0, 0, 0, 2}, {1, 1, 1}); }, "heights must lie in 0..1"},
    };
    for (const Case& c : cases) {
        rt.log().Clear();
        EXPECT_FALSE(c.set()) << c.what;
        EXPECT_TRUE(rt.log().Contains(c.logged, LogLevel::Error)) << c.what;
        EXPECT_TRUE(rt.log().Contains("'Thing'") || rt.log().Contains("'Mesh'") || rt.log().Contains("'Terrain'"))
            << c.what;
    }
    // A refused value must leave the former one untouched, here the size set by Box and the
    // defaults of the other components.
    EXPECT_EQ(box->size(), Vec3::One());
    EXPECT_EQ(sphere->radius(), 0.5f);
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_FALSE(mesh->hasMesh());
}

TEST_F(PhysicsFixture, NonFinitePosesAndQueriesAreRefusedNotFatal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject* wall = Box("Wall", {0, 0, 5}, {1, 1, 1});
    wall->transform().SetPosition({nan, 0, 5});
    Steps(3);
    EXPECT_EQ(std::count_if(rt.log().Lines().begin(), rt.log().Lines().end(),
                            [](const LogLine& l) { return l.text.find("'Wall' has a non-finite pose") != std::string::npos; }),
              1);
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10));  // It kept its last pose.
    GameObject* late = rt.CreateGameObject("Late");
    // The pose is already bad when collider and body are added, so there is no earlier valid pose
    // to fall back on.
    late->transform().SetPosition({0, nan, 0});
    late->AddComponent<SphereCollider>();
    late->AddComponent<Rigidbody>();
    Steps(2);
    EXPECT_TRUE(rt.log().Contains("'Late' has a non-finite pose"));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10));
    EXPECT_FALSE(world.Raycast({nan, 0, 0}, {0, 0, 1}, 10));
    // A refused query returns an empty result and a warning, so callers need no special error
    // path.
    EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, -1).empty());
    EXPECT_TRUE(rt.log().Contains("Raycast refused", LogLevel::Warning));
    EXPECT_TRUE(rt.log().Contains("OverlapSphere refused", LogLevel::Warning));
}

TEST(PhysicsWithoutWorld, CollidersWithoutAWorldSayWhy) {
    Runtime rt;
    // The complaint must come as the component is added, since no step is ever run.
    rt.CreateGameObject("Lonely")->AddComponent<BoxCollider>();
    EXPECT_TRUE(rt.log().Contains("BoxCollider on 'Lonely': the runtime has no PhysicsWorld service", LogLevel::Error));
}

TEST_F(PhysicsFixture, ABodysFrictionDecidesHowASlideOnTheGroundSlows) {
    Ground();
    struct Case {
        float friction;
        bool keepsSpeed;
    };
    for (const Case& c : {Case{0, true}, Case{0.5f, false}}) {
        // Names the friction value in any failure from this pass.
        SCOPED_TRACE(c.friction);
        GameObject* box = Box("Slider", {0, 0.5f, 0}, {1, 1, 1});
        auto* body = box->AddComponent<Rigidbody>();
        ASSERT_TRUE(body->SetFriction(c.friction));
        body->SetVelocity({5, 0, 0});
        // One second of sliding: about 5 m without friction, well within the 25 m of ground on
        // that side.
        Steps(50);
        if (c.keepsSpeed)
            EXPECT_NEAR(body->velocity().x, 5, 0.05f);
        else
            EXPECT_LT(body->velocity().x, 3.5f);
        // Clears the start position, so the next slider does not begin inside this one.
        rt.DestroyImmediate(box);
    }
    EXPECT_FALSE(Box("Bad", {0, 5, 0}, {1, 1, 1})->AddComponent<Rigidbody>()->SetFriction(-1));
}

}  // namespace
}  // namespace vexor_test
