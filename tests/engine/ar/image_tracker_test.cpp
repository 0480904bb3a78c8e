/*
 * Checks that known cards are recognised and placed in drawn camera views. The suite generates
 * eight card pictures, a database of them and a background once, and each test registers that
 * database with its own tracker and starts it. View draws a card at a chosen size, turn, tilt and
 * place, while ViewCorners gives the true corners for the same values, so results are compared
 * with exact geometry. The tracker keeps state from one Process call to the next, which is why
 * some tests call Reset between views and others rely on not doing so.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/ar/image_tracker.h"
#include "engine/ar/synthetic_view.h"

namespace {

using namespace engine::ar;
using engine::Vec2;

constexpr int kW = 1280, kH = 720;
constexpr int kCards = 8;

std::string CardName(int i) {
    return "CARD_" + std::to_string(i);
}

class ImageTrackerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The pictures and the database are shared
    // through static pointers, while the fixture object, and with it the tracker, is made anew for
    // each test.
    static void SetUpTestSuite() {
        cards = new std::vector<CameraFrame>;
        database = new TargetDatabase;
        std::string error;
        for (int i = 0; i < kCards; ++i) {
            // Each card has its own seed, 100 to 107, besides its own name, so the patterns differ
            // as well as the labels.
            cards->push_back(GeneratePatternPicture(100 + i, 420, 600, CardName(i)));
            ASSERT_TRUE(database->AddPicture(CardName(i), cards->back(), error)) << error;
        }
        background = new CameraFrame(GenerateBackground(7, kW, kH));
    }
    static void TearDownTestSuite() {
        delete cards;
        delete database;
        delete background;
    }

    void SetUp() override {
        tracker.AddDatabase(*database);
        tracker.Start();
    }

    // The height is a share of the frame's rows, so 0.5 stands for 360 of 720. The ratio 600 / 420
    // is the card's height over its width and must match the size the pictures were generated
    // with, or the drawn card would be stretched.
    static CameraFrame View(int card, float height, float roll, float tilt, Vec2 centre, ViewEffects fx = {}) {
        return RenderView((*cards)[card], ViewCorners(kW, kH, 600.f / 420.f, height, roll, tilt, centre), *background,
                          fx);
    }

    static std::vector<CameraFrame>* cards;
    static TargetDatabase* database;
    static CameraFrame* background;
    ImageTracker tracker;
};

// Static members need a definition outside the class. They stay null until SetUpTestSuite fills
// them.
std::vector<CameraFrame>* ImageTrackerTest::cards = nullptr;
TargetDatabase* ImageTrackerTest::database = nullptr;
CameraFrame* ImageTrackerTest::background = nullptr;

TEST_F(ImageTrackerTest, RecognisesEachCardWithItsCornersInFramePixels) {
    struct Case {
        int card;
        float height, roll, tilt;
        Vec2 centre;
    };
    // The cases mix large and small cards, turns up to 330 degrees, tilts up to 60 and places off
    // the centre, and use each of the eight cards once.
    const Case cases[] = {
        {0, 0.8f, 0, 0, {640, 360}},   {1, 0.5f, 90, 20, {500, 300}},  {2, 0.35f, 200, 45, {800, 400}},
        {5, 0.3f, 10, 60, {640, 360}}, {6, 0.25f, 270, 0, {640, 360}}, {3, 0.9f, 330, 10, {640, 360}},
        {4, 0.6f, 45, 55, {700, 380}}, {7, 0.4f, 160, 0, {400, 450}},
    };
    for (const auto& c : cases) {
        // Without this the tracker would come to a new card with the previous one still in its
        // state; here each card has to be found from nothing.
        tracker.Reset();
        const auto truth = ViewCorners(kW, kH, 600.f / 420.f, c.height, c.roll, c.tilt, c.centre);
        const TrackingState state = tracker.Process(View(c.card, c.height, c.roll, c.tilt, c.centre));
        ASSERT_EQ(state.targets.size(), 1u) << "card " << c.card;
        const auto& t = state.targets[0];
        EXPECT_EQ(t.name, CardName(c.card));
        EXPECT_EQ(tracker.TargetName(t.id), t.name);
        // Within 5% of the card's height on screen: enough to stand content on it.
        const float tolerance = 0.05f * c.height * kH + 3;
        // The tolerance is 31.8 pixels for the card of height 0.8 and 12 for the one of 0.25.
        // Corners are compared index by index, so a card found in the right place but turned by a
        // quarter fails too.
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(t.corners[k].x, truth[k].x, tolerance) << "card " << c.card << " corner " << k;
            EXPECT_NEAR(t.corners[k].y, truth[k].y, tolerance) << "card " << c.card << " corner " << k;
        }
    }
}

TEST_F(ImageTrackerTest, FindsNothingInViewsWithoutACard) {
    for (std::uint32_t seed = 0; seed < 6; ++seed) {
        const TrackingState state = tracker.Process(GenerateBackground(seed, kW, kH));
        EXPECT_TRUE(state.targets.empty()) << seed;
    }
    // A picture that is not a card, full of texture, is not taken for one either.
    const auto stranger = GeneratePatternPicture(9999, 420, 600, "STRANGER");
    // The stranger is drawn upright at 80% of the frame's height, as easy a view as a known card
    // gets, so only its absence from the database explains the empty result.
    const auto view = RenderView(stranger, ViewCorners(kW, kH, 600.f / 420.f, 0.8f, 0, 0, {640, 360}), *background);
    EXPECT_TRUE(tracker.Process(view).targets.empty());
}

TEST_F(ImageTrackerTest, FollowsAMovingCardLosesItWhenCoveredAndFindsItAgain) {
    int frame = 0;
    for (; frame < 20; ++frame) {
        // Each frame moves the card 10 pixels right and 3 down and turns it by 2 degrees. The last
        // one is centred at (690, 417) and turned by 38.
        const Vec2 centre(500.f + 10.f * frame, 360.f + 3.f * frame);
        const float roll = 2.f * frame;
        const auto state = tracker.Process(View(5, 0.6f, roll, 10, centre));
        ASSERT_EQ(state.targets.size(), 1u) << "frame " << frame;
        const auto truth = ViewCorners(kW, kH, 600.f / 420.f, 0.6f, roll, 10, centre);
        EXPECT_NEAR(state.targets[0].corners[0].x, truth[0].x, 15) << frame;
        EXPECT_NEAR(state.targets[0].corners[2].y, truth[2].y, 15) << frame;
    }
    // A single frame without the card is enough to drop it; the old position is not reported any
    // longer.
    EXPECT_TRUE(tracker.Process(*background).targets.empty()) << "the card is gone";
    // There is no Reset here: the same tracker must return from losing the card to searching, and
    // the card is now somewhere else and upright.
    const auto again = tracker.Process(View(5, 0.6f, 0, 0, {640, 360}));
    ASSERT_EQ(again.targets.size(), 1u);
    EXPECT_EQ(again.targets[0].name, CardName(5));
}

TEST_F(ImageTrackerTest, PoseStandsTheCardInFrontOfTheCamera) {
    const auto state = tracker.Process(View(0, 0.8f, 0, 0, {640, 360}));
    ASSERT_EQ(state.targets.size(), 1u);
    const engine::Mat4& pose = state.targets[0].pose;
    // Facing the camera upright: the card's axes line up with the camera's, and it lies ahead on the optical axis.
    EXPECT_NEAR(pose(0, 0), 1, 0.05);
    EXPECT_NEAR(pose(1, 1), 1, 0.05);
    EXPECT_NEAR(pose(2, 2), 1, 0.05);
    EXPECT_NEAR(pose(0, 3), 0, 0.05);
    EXPECT_NEAR(pose(1, 3), 0, 0.05);
    // A card one unit wide filling 80% of 720 rows at focal 1280: its distance is 1280 / (0.8 * 720 * 420/600).
    EXPECT_NEAR(pose(2, 3), 1280.0 / (0.8 * 720 * 420.0 / 600.0), 0.1);

    // Turning the card in the frame's plane turns the pose about the camera's forward axis, the same way.
    tracker.Reset();
    const auto rolled = tracker.Process(View(0, 0.8f, 30, 0, {640, 360}));
    ASSERT_EQ(rolled.targets.size(), 1u);
    // The pose's first column is the direction of the card's own x axis, so its angle in the image
    // plane is the roll.
    const float angle = std::atan2(rolled.targets[0].pose(1, 0), rolled.targets[0].pose(0, 0)) * engine::kRadToDeg;
    EXPECT_NEAR(std::abs(angle), 30, 3);
}

TEST_F(ImageTrackerTest, AStoppedTrackerGivesNothingAndMultiModeFollowsTwoCards) {
    tracker.Stop();
    // The view is one that a running tracker recognises, so the empty result comes from Stop.
    EXPECT_TRUE(tracker.Process(View(0, 0.8f, 0, 0, {640, 360})).targets.empty());
    tracker.Start();
    tracker.SetTrackingMode(TrackingMode::Multi);
    const auto first = ViewCorners(kW, kH, 600.f / 420.f, 0.6f, 0, 0, {330, 360});
    const auto second = ViewCorners(kW, kH, 600.f / 420.f, 0.6f, 0, 0, {950, 360});
    // The inner picture, with card 1, serves as the background on which card 6 is drawn. At this
    // size a card is about 302 pixels wide, so with centres at 330 and 950 the two do not overlap.
    const auto both = RenderView((*cards)[6], second, RenderView((*cards)[1], first, *background));
    std::set<std::string> seen;
    // Names are gathered over six frames, so both cards need not be reported in the first one.
    // Comparing whole sets also fails if another card's name turns up.
    for (int i = 0; i < 6; ++i) {
        for (const auto& t : tracker.Process(both).targets)
            seen.insert(t.name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{CardName(1), CardName(6)}));
}

}  // namespace
