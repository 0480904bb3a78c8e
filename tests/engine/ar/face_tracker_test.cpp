/*
 * Checks face tracking on drawn faces whose place and size are known. The fixture holds an
 * initialised tracker and an empty room; RenderFace draws a face into the room, Track returns the
 * landmark count or 0, and Landmarks, HeadTransform and Scale are then read for the frame just
 * tracked. The last test covers the refusals of Initialise and the angles that Calibrate works
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ar/face_tracker.h"
#include "engine/ar/synthetic_view.h"

namespace {

using namespace engine::ar;
using engine::Vec2;

constexpr int kW = 1280, kH = 720;
// A 3 by 3 matrix in row order: focal length 1280 in both directions and the centre at (640, 360),
// the middle of the 1280 by 720 frame.
const std::array<float, 9> kIntrinsic{1280, 0, 640, 0, 1280, 360, 0, 0, 1};

class FaceTrackerTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test body be skipped, so no test runs on a tracker that did
    // not start.
    void SetUp() override { ASSERT_EQ(tracker.Initialise(), 0); }
    FaceTracker tracker;
    CameraFrame room = GenerateBackground(12, kW, kH);
};

TEST_F(FaceTrackerTest, FindsTheFaceWithItsLandmarksAndFollowsItAcrossFrames) {
    EXPECT_EQ(tracker.Track(room), 0) << "no face in an empty room";
    for (int i = 0; i < 40; ++i) {
        // The face moves 6 pixels right and 1 down per frame, from (520, 360) to (754, 399) in the
        // last one.
        const Vec2 centre(520.f + 6.f * i, 360.f + 1.f * i);
        const float radius = 140;
        ASSERT_EQ(tracker.Track(RenderFace(room, centre, radius)), kFaceLandmarks) << "frame " << i;
        const auto& l = tracker.Landmarks();
        // The eyes' middles (between their outer and inner corners) sit on the drawn eyes.
        const Vec2 leftEye = (l[15] + l[17]) * 0.5f, rightEye = (l[19] + l[21]) * 0.5f;
        // With radius 140 the left eye is expected 58.8 pixels left of the centre, give or take
        // 28.
        EXPECT_NEAR(leftEye.x, centre.x - 0.42f * radius, 0.2f * radius) << i;
        EXPECT_NEAR(rightEye.x, centre.x + 0.42f * radius, 0.2f * radius) << i;
        EXPECT_NEAR(leftEye.y, centre.y - 0.25f * radius, 0.25f * radius) << i;
        // Rows count downwards, so a greater y is lower in the picture.
        EXPECT_GT(l[29].y, l[24].y) << "mouth below the nose";
        EXPECT_GT(l[24].y, leftEye.y) << "nose below the eyes";
    }
    EXPECT_EQ(tracker.Track(room), 0) << "the face left";
}

TEST_F(FaceTrackerTest, HeadTransformPlacesTheHeadWhereTheFaceIs) {
    std::array<float, 3> xs{};
    const float centres[3] = {400, 640, 880};
    for (int i = 0; i < 3; ++i) {
        // Starting over makes the tracker find each face afresh instead of following the one from
        // 240 pixels away.
        tracker.Terminate();
        ASSERT_EQ(tracker.Initialise(), 0);
        ASSERT_EQ(tracker.Track(RenderFace(room, {centres[i], 360}, 120)), kFaceLandmarks);
        const auto head = tracker.HeadTransform(kIntrinsic);
        // Elements 12 to 14 hold the translation, with x at 12 and the distance ahead at 14;
        // element 5 is the middle of the rotation's diagonal.
        EXPECT_GT(head[14], 0) << "ahead of the camera";
        xs[i] = head[12];
        // Facing the camera: the head's up is the camera's up.
        EXPECT_NEAR(head[5], 1, 0.2);
        const auto s = tracker.Scale();
        EXPECT_NEAR(s.x, 1, 0.3);
        EXPECT_NEAR(s.y, 1, 0.3);
    }
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]) << "a face further right is a head further right";
    // The second face is centred on column 640, the centre of the intrinsic matrix, so its head
    // has almost no sideways offset.
    EXPECT_NEAR(xs[1], 0, 0.15);
}

TEST(FaceTracker, InitialiseAndCalibrateRefuseWhatTheyCannotUse) {
    FaceTracker tracker;
    EXPECT_LT(tracker.Initialise("/nonexistent/face.xml"), 0);
    // A tracker whose Initialise failed must still accept a call to Track and report no face.
    EXPECT_EQ(tracker.Track(GenerateBackground(1, 64, 48)), 0);
    float fovx = 0, fovy = 0;
    ASSERT_TRUE(FaceTracker::Calibrate({5120, 0, 640, 0, 5120, 360, 0, 0, 1}, 1280, 720, fovx, fovy));
    // Half the width over the focal length is 640 / 5120 = 0.125, which gives about 14.25 degrees
    // across; the height gives about 8.04.
    EXPECT_NEAR(fovx, 2 * std::atan(640.0 / 5120) * 180 / M_PI, 1e-3);
    EXPECT_NEAR(fovy, 2 * std::atan(360.0 / 5120) * 180 / M_PI, 1e-3);
    // The angle divides by the focal length, so a horizontal focal length of 0 has to be refused.
    EXPECT_FALSE(FaceTracker::Calibrate({0, 0, 640, 0, 5120, 360, 0, 0, 1}, 1280, 720, fovx, fovy));
}

}  // namespace
