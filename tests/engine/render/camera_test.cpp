/*
 * Checks a camera's mapping between screen and world from independent directions. The
 * parameterised tests run over both projections, each once in a plain pose and once turned inside
 * a partial viewport, and compare the point functions with each other, with the matrices and with
 * the rays. Since a round trip could hide an error made in both directions, a last test compares
 * fixed world points with screen positions worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "tests/engine/core/vec_near.h"

namespace engine {
namespace {

struct CameraCase {
    const char* name;
    CameraProjection projection;
    // Given in fractions of the screen: {0.5, 0.25} with size {0.5, 0.5} on 800 x 600 starts at
    // pixel (400, 150) and is 400 x 300 large.
    ScreenRect viewport;
    Vec3 position;
    Vec3 euler;
};

class Cameras : public ::testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        // The screen points in the tests are chosen for this size; without it the headless default
        // of 1280 x 720 would apply.
        rt.AddService<Device>().SetScreenSize(800, 600);
        const CameraCase& c = GetParam();
        GameObject* o = rt.CreateGameObject("Camera");
        o->transform().SetPosition(c.position);
        o->transform().SetRotation(Quat::Euler(c.euler));
        camera = o->AddComponent<Camera>();
        camera->projection = c.projection;
        camera->rect = c.viewport;
        camera->fieldOfView = 50;
        camera->orthographicSize = 4;
    }
    Runtime rt;
    Camera* camera = nullptr;
};

TEST_P(Cameras, ScreenAndWorldPointsRoundTrip) {
    // Some points lie outside the smaller viewports, such as (0, 0) for one that starts at x =
    // 400. The mapping has to go on past the edge and still be reversible.
    for (const Vec3 screen : {Vec3{400, 300, 10}, Vec3{0, 0, 1}, Vec3{799, 17, 250}, Vec3{123, 580, 0.5f}}) {
        const Vec3 world = camera->ScreenToWorldPoint(screen);
        ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-2f);
        // The distance in front is measured along the camera's forward.
        EXPECT_NEAR(Dot(world - camera->transform().position(), camera->transform().forward()), screen.z, 1e-3);
    }
}

TEST_P(Cameras, MatricesAgreeWithTheScreenMapping) {
    const Vec3 world = camera->ScreenToWorldPoint({250, 410, 12});
    // The product applies the right-hand matrix first: world to camera space, then projection.
    const Vec3 ndc = (camera->projectionMatrix() * camera->worldToCameraMatrix()).MultiplyPoint(world);
    const ScreenRect r = camera->pixelRect();
    // Maps -1..1 onto the viewport's pixels. With the full 800 pixel width, x = -0.375 gives 0.625
    // * 0.5 * 800 = 250.
    EXPECT_NEAR(r.min.x + (ndc.x + 1) * 0.5f * r.size.x, 250, 2e-2);
    EXPECT_NEAR(r.min.y + (ndc.y + 1) * 0.5f * r.size.y, 410, 2e-2);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

TEST_P(Cameras, ARayThroughAScreenPointPassesThroughWhatItShows) {
    const Vec3 target = camera->ScreenToWorldPoint({610, 95, 40});
    const Ray ray = camera->ScreenPointToRay({610, 95});
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5);
    // The direction has length 1, so this dot product is the distance along the ray to the point
    // nearest the target. If the ray passes through the target, that point is the target itself.
    const float along = Dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-2f);
    // The ray starts on the near plane, not at the camera's position, in both projections.
    EXPECT_NEAR(Dot(ray.origin - camera->transform().position(), camera->transform().forward()), camera->nearClipPlane,
                1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, Cameras,
    ::testing::Values(CameraCase{"Perspective", CameraProjection::Perspective, {{0, 0}, {1, 1}}, {0, 0, 0}, {0, 0, 0}},
                      CameraCase{"PerspectiveTurnedInAViewport",
                                 CameraProjection::Perspective,
                                 {{0.5f, 0.25f}, {0.5f, 0.5f}},
                                 {3, 10, -20},
                                 {30, 200, 0}},
                      CameraCase{
                          "Orthographic", CameraProjection::Orthographic, {{0, 0}, {1, 1}}, {0, 0, 0}, {0, 0, 0}},
                      CameraCase{"OrthographicTurnedInAViewport",
                                 CameraProjection::Orthographic,
                                 {{0, 0.5f}, {0.25f, 0.5f}},
                                 {-5, 2, 7},
                                 {90, 0, 10}}),
    [](const auto& info) { return info.param.name; });

TEST(Camera, KnownPointsLandWhereTheyShould) {
    Runtime rt;  // headless: 1280 x 720
    GameObject* o = rt.CreateGameObject("Camera");
    auto* camera = o->AddComponent<Camera>();
    // Half of 90 degrees is 45, so the visible half height equals the distance: 5 at a distance of
    // 5. That puts y = 5 on the top edge, 360 + 360 = 720.
    camera->fieldOfView = 90;
    ExpectNear(camera->WorldToScreenPoint({0, 0, 5}), {640, 360, 5}, 1e-3f);
    ExpectNear(camera->WorldToScreenPoint({0, 5, 5}), {640, 720, 5}, 1e-2f);  // the top edge at 45 degrees up
    // Behind the camera there is no screen position: the distance says so.
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0);
    camera->projection = CameraProjection::Orthographic;
    // This is half the visible height in world units, whatever the distance, so y = 2 lands on the
    // top edge at 9 units away too.
    camera->orthographicSize = 2;
    ExpectNear(camera->WorldToScreenPoint({0, 2, 9}), {640, 720, 9}, 1e-2f);
    // Without perspective a point behind the camera still has a screen position; the negative
    // distance is what marks it.
    ExpectNear(camera->WorldToScreenPoint({0, 0, -3}), {640, 360, -3}, 1e-2f);
}

}  // namespace
}  // namespace engine
