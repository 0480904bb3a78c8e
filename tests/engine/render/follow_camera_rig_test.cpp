/*
 * Runs a follow camera and a target group inside a real Runtime and checks where the camera ends
 * up. The fixture builds a player, an aim child and a camera object, and feeds input from a
 * name-to-value map. Tests change axes, transforms or the time scale and then call Step, or use
 * Place and SetShown(true) where the camera must move without a step. The target group test builds
 * its own scene and compares centre, bounding sphere and framing distance with values worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/virtual_axes.h"
#include "engine/render/camera.h"
#include "engine/render/camera_target_group.h"
#include "engine/render/follow_camera_rig.h"
#include "tests/engine/core/vec_near.h"

namespace engine {
namespace {

class FixedAxes : public IAxisSource {
public:
    // The transparent std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, float, std::less<>> values;
    float GetAxis(std::string_view name) override {
        auto it = values.find(name);
        return it == values.end() ? 0.0f : it->second;
    }
};

class Rig : public ::testing::Test {
protected:
    void SetUp() override {
        rt.AddService<VirtualAxes>().SetSource(&axes);
        player = rt.CreateGameObject("Player");
        aim = rt.CreateGameObject("Aim", player);
        aim->transform().SetLocalPosition({0, 1, 0});
        GameObject* cam = rt.CreateGameObject("FollowCamera");
        camera = cam->AddComponent<Camera>();
        rig = cam->AddComponent<FollowCameraRig>();
        // As the expected positions show, an orbit holds a height above the player, a distance
        // behind it and an offset for the look-at point: {10, 5} puts the camera at (0, 10, -5).
        rig->orbits[FollowCameraRig::kTop] = {10, 5, {}};
        rig->orbits[FollowCameraRig::kMiddle] = {4, 10, {0, -2, 0}};
        rig->orbits[FollowCameraRig::kBottom] = {0, 6, {}};
        rig->SetTargets(player, aim);
    }
    // axes is declared after rt and so is destroyed first; the service has to drop its pointer
    // while axes still exists.
    void TearDown() override { rt.Service<VirtualAxes>().ClearSource(&axes); }
    Vec3 CameraPosition() const { return camera->transform().position(); }

    Runtime rt;
    FixedAxes axes;
    GameObject* player = nullptr;
    GameObject* aim = nullptr;
    Camera* camera = nullptr;
    FollowCameraRig* rig = nullptr;
};

TEST_F(Rig, SitsOnTheMiddleOrbitBehindAndLooksAtTheOffsetTarget) {
    rt.Step(0.02);
    ExpectNear(CameraPosition(), {0, 4, -10}, 1e-3f);
    // Looking at the aim point (0, 1, 0) lowered by the middle ring's offset to (0, -1, 0).
    ExpectNear(camera->transform().forward(), (Vec3{0, -1, 0} - Vec3{0, 4, -10}).Normalized(), 1e-3f);
    player->transform().SetPosition({100, 0, 50});
    rt.Step(0.02);
    ExpectNear(CameraPosition(), {100, 4, 40}, 1e-3f);
}

TEST_F(Rig, TheYAxisBlendsBetweenNeighbouringRings) {
    struct Case {
        float y;
        Vec3 position;
    };
    // 0.75 lies halfway between the middle ring (0.5) and the top (1): height (4 + 10) / 2 = 7,
    // distance (10 + 5) / 2 = 7.5. Likewise 0.25 gives 2 and 8.
    for (const Case& c :
         {Case{1, {0, 10, -5}}, Case{0, {0, 0, -6}}, Case{0.75f, {0, 7, -7.5f}}, Case{0.25f, {0, 2, -8}}}) {
        rig->yAxis.value = c.y;
        rig->Place();
        ExpectNear(CameraPosition(), c.position, 1e-3f);
    }
}

TEST_F(Rig, InputTurnsItOnScaledTimeAndPausedTimeFreezesIt) {
    axes.values["Horizontal"] = 0.5f;
    rig->xAxis.maxSpeed = 180;
    for (int i = 0; i < 50; ++i)
        rt.Step(0.02);  // 1 s at 90 degrees per second
    EXPECT_NEAR(rig->xAxis.value, 90, 1e-2);
    ExpectNear(CameraPosition(), {-10, 4, 0}, 1e-2f);  // a quarter turn: behind a target that looks along +x
    // The input is still held at 0.5, so a rig running on unscaled time would turn another 10 *
    // 0.02 * 90 = 18 degrees here.
    rt.time().timeScale = 0;
    for (int i = 0; i < 10; ++i)
        rt.Step(0.02);
    EXPECT_NEAR(rig->xAxis.value, 90, 1e-2);
    rt.time().timeScale = 1;
    axes.values["Horizontal"] = 0;
    axes.values["Vertical"] = 1;
    for (int i = 0; i < 50; ++i)
        rt.Step(0.02);
    EXPECT_EQ(rig->yAxis.value, 1.0f);  // clamped at the top ring
}

TEST_F(Rig, RecenteringTurnsBehindTheTargetWithinItsTime) {
    rig->xAxis.value = 300;
    // The short way from 300 to 20 is +80 degrees, hence 300 + 40 = 340 after one step and 380 -
    // 360 = 20 after two.
    player->transform().SetRotation(Quat::Euler({0, 20, 0}));
    rig->Recenter();
    EXPECT_TRUE(rig->isRecentering());
    rt.Step(0.1);
    EXPECT_NEAR(rig->xAxis.value, 340, 1e-2);  // halfway along the short way round, through 0
    rt.Step(0.1);
    EXPECT_NEAR(rig->xAxis.value, 20, 1e-2);
    EXPECT_FALSE(rig->isRecentering());
    // Continuous re-centring waits for the input to rest.
    rig->recenterEnabled = true;
    rig->recenterWaitTime = 0.5f;
    axes.values["Horizontal"] = 1;
    for (int i = 0; i < 10; ++i)
        rt.Step(0.1);
    EXPECT_FALSE(rig->isRecentering());
    // One second at rest has to cover both the 0.5 s wait and the turn back to the player's
    // heading of 20.
    axes.values["Horizontal"] = 0;
    for (int i = 0; i < 10; ++i)
        rt.Step(0.1);
    EXPECT_NEAR(DeltaAngle(rig->xAxis.value, 20), 0, 1e-2);
}

TEST_F(Rig, HidingDisablesTheViewAndShowingPlacesItAtOnce) {
    rt.Step(0.02);
    rig->SetShown(false);
    EXPECT_FALSE(camera->enabled());
    player->transform().SetPosition({0, 0, 30});
    rt.Step(0.02);
    ExpectNear(CameraPosition(), {0, 4, -10}, 1e-3f);
    rig->SetShown(true);
    EXPECT_TRUE(camera->enabled());
    // No step runs in between: SetShown itself moves the camera to z = 30 - 10 = 20.
    ExpectNear(CameraPosition(), {0, 4, 20}, 1e-3f);
}

TEST(TargetGroup, CentreSphereAndFraming) {
    Runtime rt;
    GameObject* a = rt.CreateGameObject("A");
    GameObject* b = rt.CreateGameObject("B");
    GameObject* c = rt.CreateGameObject("C");
    a->transform().SetPosition({-10, 0, 0});
    b->transform().SetPosition({10, 0, 0});
    c->transform().SetPosition({0, 0, 100});
    auto* group = rt.CreateGameObject("Group")->AddComponent<CameraTargetGroup>();
    EXPECT_TRUE(group->IsEmpty());
    group->AddMember(a, 1, 2);
    group->AddMember(b, 3, 1);
    // Weight 0 would leave the centre alone anyway, but counting this member at z = 100 would
    // inflate the sphere.
    group->AddMember(c, 0, 1);  // no weight: left out
    // Weighted mean on x: (1 * -10 + 3 * 10) / 4 = 5.
    ExpectNear(group->Center(), {5, 0, 0}, 1e-3f);
    // The farthest reach from the centre wins: A gives 15 + 2 = 17, B only 5 + 1 = 6.
    EXPECT_NEAR(group->Sphere().radius, 17, 1e-4);
    rt.Step(0.02);
    ExpectNear(group->transform().position(), {5, 0, 0}, 1e-3f);

    auto* camera = rt.CreateGameObject("Camera")->AddComponent<Camera>();
    camera->fieldOfView = 60;
    group->Frame(*camera, 0);
    // The sphere touches the vertical field of view (the narrower one on a wide screen).
    const float distance = Distance(camera->transform().position(), group->Center());
    // The view's edge is tangent to the sphere, so the sine applies: 17 / sin 30 = 34. The tangent
    // would give about 29.4 and cut the sphere off.
    EXPECT_NEAR(distance, 17 / std::sin(30 * kDegToRad), 1e-2);
    const Vec3 top = camera->WorldToScreenPoint(group->Center() + Vec3{0, 17, 0});
    EXPECT_LE(top.y, 720.5f);
    camera->projection = CameraProjection::Orthographic;
    group->Frame(*camera, 0);
    EXPECT_NEAR(camera->orthographicSize, 17, 1e-3);

    rt.Destroy(b);
    rt.Step(0.02);
    ExpectNear(group->Center(), {-10, 0, 0}, 1e-3f);
    group->RemoveMember(a);
    // C was not removed, yet the group counts as empty because a member without weight does not
    // count.
    EXPECT_TRUE(group->IsEmpty());
}

}  // namespace
}  // namespace engine
