/*
 * Tests the glider minigame at three levels: single components on a small bench scene, the course
 * parser against bad JSON, and the whole scene played through its buttons. The component tests
 * post start, pause and reset messages, step frames, and then read positions, velocities and
 * recorded posts. The scene tests press the UI instead and check the panels, the stored best and
 * the posts that result. Both set-ups begin watching posts only after their scene has loaded and
 * run two frames, so the counts start there. Frame counts stand for time at 60 frames a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/glider/glider_course.h"
#include "game/glider/glider_pick_up_behaviour.h"
#include "game/glider/glider_session_behaviour.h"
#include "game/glider/object_scroller.h"
#include "game/glider/repeating_object.h"
#include "game/glider/vexor_glider_behaviour.h"
#include "game/glider/vexor_glider_game_behaviour.h"
#include "game/scenes/twod_scenes.h"
#include "twod_fixture.h"

namespace vexor::testing {
namespace {

using engine::GameObject;
using engine::Vec2;

/// A glider alone at (-4, 0), as the scene sets it up: no gravity, a box collider, a plane picture.
class GliderTest : public TwoDFixture {
protected:
    void SetUp() override {
        TwoDFixture::SetUp();
        // The builder fills in `glider` and its references itself, as no game scene is there to
        // wire them.
        rt.RegisterScene("GliderBench", 30, [this](engine::Runtime& r) {
            r.Build([&] {
                GameObject* object = r.CreateGameObject("Glider");
                object->SetTag("Player");
                object->transform().SetPosition({-4, 0, 0});
                auto* body = object->AddComponent<engine::Rigidbody2D>();
                body->SetGravityScale(0);
                body->SetFreezeRotation(true);
                auto* box = object->AddComponent<engine::BoxCollider2D>();
                // The box reaches 0.2 above and below the glider's centre, which decides when
                // rocks and items touch it.
                box->SetSize({1, 0.4f});
                glider = object->AddComponent<VexorGliderBehaviour>();
                glider->rbody = body;
                glider->gliderCollider = box;
                glider->planeObject = r.CreateGameObject("Plane", object);
                return object;
            });
        });
        rt.LoadScene("GliderBench");
        Frames(2);
        Watch(DvMessageCenter::VEXORGLIDER_GAME_END);
        Watch(DvMessageCenter::VEXORGLIDER_PICKUP_ITEM);
    }
    float Y() const { return glider->transform().position().y; }
    /// A trigger tagged "Obstacles" around `at`.
    GameObject* Obstacle(Vec2 at) {
        // Rocks are placed at the glider's own x in these tests. As the glider never moves
        // sideways, height alone decides whether they overlap.
        GameObject* object = rt.CreateGameObject("Rock");
        object->SetTag("Obstacles");
        object->transform().SetPosition({at.x, at.y, 0});
        auto* box = object->AddComponent<engine::BoxCollider2D>();
        box->SetSize({1, 1});
        box->SetIsTrigger(true);
        return object;
    }
    std::size_t Ends() { return Posts(DvMessageCenter::VEXORGLIDER_GAME_END).size(); }

    // Set by the bench scene's builder and owned by the scene.
    VexorGliderBehaviour* glider = nullptr;
};

TEST_F(GliderTest, HoldingClimbsAtHalfAUnitASecondAndLettingGoSinksAtOne) {
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    Touch();
    // One frame passes after the touch, and again after the release, so that the input has taken
    // effect before the measured second begins. The tolerances of 0.02 and 0.03 are each wider
    // than one frame's travel, about 0.008 climbing and 0.017 sinking.
    Frames(1);
    const float start = Y();
    Frames(60);
    EXPECT_NEAR(Y() - start, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(glider->tempVelocity.y, 0.5f);
    Release();
    Frames(1);
    const float top = Y();
    Frames(60);
    EXPECT_NEAR(Y() - top, -1.0f, 0.03f);
    EXPECT_FLOAT_EQ(glider->tempVelocity.x, 0) << "the glider never moves sideways; the course does";
}

TEST_F(GliderTest, NothingMovesItBeforeTheFirstStartAndNothingHitsItThen) {
    Touch();
    // The rock lies right on the glider, so only the missing start can explain that no end is
    // posted.
    Obstacle({-4, 0});
    Frames(30);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_EQ(Ends(), 0u);
}

TEST_F(GliderTest, APauseStopsItAndNoObstacleEndsAPausedFlight) {
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    Frames(10);
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(true));
    // Read straight after the post with no frame between, so the pause must act inside the message
    // handler.
    const float held = Y();
    EXPECT_FALSE(glider->gameRunning);
    EXPECT_FALSE(glider->gliderCollider->enabled());
    // Placed at the held height, so the overlap already exists at the moment the flight resumes.
    GameObject* rock = Obstacle({-4, held});
    Frames(30);
    EXPECT_FLOAT_EQ(Y(), held);
    EXPECT_EQ(Ends(), 0u) << "the collider is off while paused";
    // Resumed inside the obstacle, the flight ends.
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(false));
    // Twelve frames are 0.2 s, enough for the contact to be noticed and for the tenth of a second
    // before the end is posted.
    Frames(12);
    EXPECT_EQ(Ends(), 1u);
    EXPECT_FALSE(glider->planeObject->activeSelf());
    rt.Destroy(rock);
}

TEST_F(GliderTest, ACrashEndsTheFlightOnceAfterATenthOfASecond) {
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    Frames(2);
    Obstacle({-4, Y()});
    // Three frames are 0.05 s, so the crash has been noticed but the delay still runs. The six
    // frames after the first checks bring it to 0.15 s, past the delay.
    Frames(3);
    EXPECT_FALSE(glider->gameRunning);
    EXPECT_EQ(Ends(), 0u) << "the plane shows for a tenth of a second first";
    Frames(6);
    EXPECT_EQ(Ends(), 1u);
    // A second rock and a held touch try to provoke another end or a climb; half a second must
    // bring neither.
    Obstacle({-4, Y()});
    Touch();
    Frames(30);
    EXPECT_EQ(Ends(), 1u);
    EXPECT_FLOAT_EQ(glider->tempVelocity.y, 0) << "a crashed glider stays put";
}

TEST_F(GliderTest, AfterResetItStandsAtItsStartButFliesOnlyAfterTheNextStart) {
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    // Half a second of sinking takes the glider to about -0.5, so the later check for 0 proves
    // that the reset moved it.
    Frames(30);  // sinking
    GameObject* rock = Obstacle({-4, Y()});
    Frames(10);
    ASSERT_EQ(Ends(), 1u);
    // The rock must go before the restart. Centred near -0.5 it reaches up to about 0, while the
    // glider at 0 reaches down to -0.2, so they would touch again.
    rt.Destroy(rock);
    Post(DvMessageCenter::VEXORGLIDER_GAME_RESET);
    Frames(2);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_TRUE(glider->planeObject->activeSelf());
    Touch();
    Frames(30);
    EXPECT_FLOAT_EQ(Y(), 0) << "RESET alone does not fly";
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    // Half a second of climbing at 0.5 gives about 0.25, just above the 0.2 asked for.
    Frames(30);
    EXPECT_GT(Y(), 0.2f);
}

TEST_F(GliderTest, ScrollersMoveAtTheGamesPaceAndStopWithAPause) {
    GameObject* game = rt.CreateGameObject("Game");
    auto* pace = game->AddComponent<VexorGliderGameBehaviour>();
    pace->scrollSpeed = 4;
    // Pairs the kind of scroller with its expected speed. At a pace of 4, a normal one moves at -4
    // and a parallax background at a quarter of that, -1.
    struct Case {
        bool parallax;
        float expected;
    };
    std::vector<std::pair<Case, ObjectScroller*>> scrollers;
    for (const Case c : {Case{false, -4}, Case{true, -1}}) {
        GameObject* object = rt.CreateGameObject(c.parallax ? "Background" : "Stretch");
        object->transform().SetPosition({10, 1, 0});
        // The test never sets the scroller's `rbody` but reads it below, so the scroller has to
        // find this body by itself.
        object->AddComponent<engine::Rigidbody2D>()->SetIsKinematic(true);
        auto* scroller = object->AddComponent<ObjectScroller>();
        scroller->isParalaxBG = c.parallax;
        scrollers.push_back({c, scroller});
    }
    Frames(1);
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    Frames(30);
    for (const auto& [c, scroller] : scrollers) {
        EXPECT_FLOAT_EQ(scroller->rbody->velocity().x, c.expected) << scroller->gameObject().name();
        EXPECT_LT(scroller->transform().position().x, 10);
    }
    // No frame runs between the post and the check, here or on resuming, so the scrollers must
    // change their velocity in the handler itself.
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(true));
    for (const auto& [c, scroller] : scrollers)
        EXPECT_FLOAT_EQ(scroller->rbody->velocity().x, 0);
    Post(DvMessageCenter::VEXORGLIDER_GAME_PAUSED, DvPayload(false));
    for (const auto& [c, scroller] : scrollers)
        EXPECT_FLOAT_EQ(scroller->rbody->velocity().x, c.expected);
    // A reset stops the course and puts it back at its beginning.
    Post(DvMessageCenter::VEXORGLIDER_GAME_RESET);
    // The reset gets one frame before the position is read, unlike the pause.
    Frames(1);
    for (const auto& [c, scroller] : scrollers) {
        EXPECT_FLOAT_EQ(scroller->rbody->velocity().x, 0);
        EXPECT_FLOAT_EQ(scroller->transform().position().x, 10);
    }
}

TEST_F(GliderTest, AStretchPastTheLeftEdgeJumpsBehindItsTwinWithItsItemsBack) {
    GameObject* stretch = rt.CreateGameObject("Stretch");
    // Half a unit past the edge at -20. The jump is two stretch lengths, 2 * 16 = 32, so -20.5
    // becomes 11.5 and the overshoot is kept, which leaves no seam between the twins.
    stretch->transform().SetPosition({-20.5f, 0, 0});
    auto* repeating = stretch->AddComponent<RepeatingObject>();
    repeating->repositionPos = 20;
    repeating->objectLenght = 16;
    GameObject* item = rt.CreateGameObject("Item", stretch);
    item->SetActive(false);
    // The null entry checks that an empty slot in the list is skipped.
    repeating->pickupItems = {item, nullptr};
    Frames(1);
    EXPECT_FLOAT_EQ(stretch->transform().position().x, 11.5f);
    EXPECT_TRUE(item->activeSelf());
    Frames(1);
    EXPECT_FLOAT_EQ(stretch->transform().position().x, 11.5f) << "it jumps once, not every frame";
}

TEST_F(GliderTest, AnItemIsPickedOnceBobsAndGoesTwoSecondsLater) {
    GameObject* object = rt.CreateGameObject("Item");
    // The item's lower edge starts at 0.5 - 0.35 = 0.15, under the glider's upper edge at 0.2, so
    // the two touch without any flying.
    object->transform().SetPosition({-4, 0.5f, 0});
    object->AddComponent<engine::Rigidbody2D>()->SetIsKinematic(true);
    auto* trigger = object->AddComponent<engine::CircleCollider2D>();
    trigger->SetRadius(0.35f);
    trigger->SetIsTrigger(true);
    auto* item = object->AddComponent<GliderPickUpBehaviour>();
    item->itemID = 7;
    item->itemCollder = trigger;
    item->itemPicture = object->AddComponent<engine::SpriteRenderer>();
    // The flight has not started, so this half second shows the bobbing alone.
    Frames(30);
    EXPECT_LT(object->transform().position().y, 0.5f) << "it floats down and back";
    EXPECT_GE(object->transform().position().y, -0.5f);
    Post(DvMessageCenter::VEXORGLIDER_GAME_START);
    Frames(3);
    const auto& picks = Posts(DvMessageCenter::VEXORGLIDER_PICKUP_ITEM);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(*picks[0].TryGet<std::int32_t>(), 7);
    EXPECT_FALSE(trigger->enabled());
    EXPECT_FALSE(item->itemPicture->visible);
    // One second after the pick the item is hidden but its object is still active. The 65 frames
    // that follow make 125 in all, about 2.08 s, just past the two seconds.
    Frames(60);
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_TRUE(object->activeSelf());
    Frames(65);
    EXPECT_FALSE(object->activeSelf());
    // Activated again (the stretch reused), it is whole.
    object->SetActive(true);
    EXPECT_TRUE(trigger->enabled());
    EXPECT_TRUE(item->itemPicture->visible);
}

// `name` becomes part of the gtest name, so it must be unique and hold only letters and digits.
struct CourseCase {
    const char* name;
    const char* json;
};

class GliderCourseTest : public ::testing::TestWithParam<CourseCase> {};

// The parser must return nothing and also say in its message that the fault is in a glider course,
// not just pass on a bare JSON error.
TEST_P(GliderCourseTest, RefusesABadCourse) {
    std::string error;
    EXPECT_FALSE(GliderCourse::FromJson(GetParam().json, &error));
    EXPECT_NE(error.find("glider course"), std::string::npos) << error;
}

constexpr const char* kTwoEmpty = R"("stretches":[{},{}])";

// Apart from NotJson, the cases share one base course and depart from it at a single point, which
// ties each refusal to one rule. For example, the start at -4 lies under the floor at -3, and the
// item at 40 lies beyond a stretch of 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, GliderCourseTest,
    ::testing::Values(
        CourseCase{"NotJson", "{"},
        CourseCase{"NoSpeed", R"({"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,0],"stretches":[{},{}]})"},
        CourseCase{"StoppedCourse",
                   R"({"scrollSpeed":0,"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,0],"stretches":[{},{}]})"},
        CourseCase{"FloorAboveCeiling",
                   R"({"scrollSpeed":4,"stretchLength":32,"floor":3,"ceiling":-3,"start":[0,0],"stretches":[{},{}]})"},
        CourseCase{"StartInTheFloor",
                   R"({"scrollSpeed":4,"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,-4],"stretches":[{},{}]})"},
        CourseCase{"OneStretch",
                   R"({"scrollSpeed":4,"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,0],"stretches":[{}]})"},
        CourseCase{"FlatObstacle",
                   R"({"scrollSpeed":4,"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,0],
                       "stretches":[{"obstacles":[{"at":[4,0],"size":[1,0]}]},{}]})"},
        CourseCase{"ItemOutsideItsStretch",
                   R"({"scrollSpeed":4,"stretchLength":32,"floor":-3,"ceiling":3,"start":[0,0],
                       "stretches":[{"items":[{"at":[40,0],"id":1}]},{}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

/// The whole scene over a short course: one pillar pair per stretch and an item in the first gap.
class GliderSceneTest : public TwoDFixture {
protected:
    void SetUp() override {
        TwoDFixture::SetUp();
        std::string error;
        // Each pillar is 2.2 tall and centred 2.5 from the middle, so the gap runs from -1.4 to
        // 1.4. The item sits at 0.5, within reach of a short climb from the start at 0.
        auto parsed = GliderCourse::FromJson(R"({"scrollSpeed":4,"stretchLength":16,"floor":-3.6,"ceiling":3.6,
            "start":[-4,0],
            "stretches":[{"obstacles":[{"at":[8,-2.5],"size":[1,2.2]},{"at":[8,2.5],"size":[1,2.2]}],
                          "items":[{"at":[0,0.5],"id":2}]},
                         {"obstacles":[{"at":[8,-2.5],"size":[1,2.2]},{"at":[8,2.5],"size":[1,2.2]}]}]})",
                                             &error);
        ASSERT_TRUE(parsed) << error;
        course = *parsed;
        // The builder reads `course` when the scene loads, so it must be filled in before
        // LoadScene.
        rt.RegisterScene("VexorMiniGame_Glider", 17, [this](engine::Runtime& r) {
            BuildGliderScene(r, course);
            session = r.FindObjectOfType<GliderSessionBehaviour>();
        });
        rt.LoadScene("VexorMiniGame_Glider");
        Frames(2);
        Watch(DvMessageCenter::VEXORGLIDER_GAME_RESET);
        Watch(DvMessageCenter::VEXORGLIDER_GAME_START);
    }
    /// Flies through the first gap, then lets the glider sink into the floor.
    void FlyAndCrash() {
        Touch({640, 100});
        // 45 frames are 0.75 s, a climb of about 0.375 towards the item. Sinking from there to the
        // floor at -3.6 at one unit a second takes about four seconds, well within the ten allowed
        // below.
        Frames(45);  // the item floats over the start, 0.5 up
        Release({640, 100});
        ASSERT_TRUE(WaitShown("Canvas/ResultPanel/Panel/Retry", 10));
    }
    GliderCourse course;
    GliderSessionBehaviour* session = nullptr;
};

TEST_F(GliderSceneTest, ACrashShowsTheDistanceAndItemsAndKeepsTheBestDistance) {
    ASSERT_TRUE(WaitShown("Canvas/StartPanel/Card/Start", 1));
    Press("Canvas/StartPanel/Card/Start");
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/HUD/TopBar/Distance"));
    FlyAndCrash();
    // The fraction is cut, not rounded, and the panel and the stored best must do the same: 18.7
    // would read 18.
    const int flown = static_cast<int>(session->distance);
    EXPECT_GT(flown, 8) << "about four units a second for the seconds flown";
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Distance"), "Jarak terbang: " + std::to_string(flown) + " m");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Items"), "Item diambil: 1");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Best"), "Terbaik: " + std::to_string(flown) + " m");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Record"), "REKOR BARU!");
    EXPECT_EQ(rt.FindService<engine::Prefs>()->GetInt(GliderSessionBehaviour::kBestDistanceKey), flown);

    // A retry resets, then starts again; a flight short of the best keeps the best.
    const int best = flown + 50;
    // Raises the stored best by 50 before the retry, so that the same flight must now fall short
    // of it.
    rt.FindService<engine::Prefs>()->SetInt(GliderSessionBehaviour::kBestDistanceKey, best);
    Press("Canvas/ResultPanel/Panel/Retry");
    EXPECT_EQ(Posts(DvMessageCenter::VEXORGLIDER_GAME_RESET).size(), 1u);
    // One start came from the Start button and one from Retry. Both counts are read right after
    // the press, so Retry must post before it returns.
    EXPECT_EQ(Posts(DvMessageCenter::VEXORGLIDER_GAME_START).size(), 2u);
    EXPECT_EQ(Text("Canvas/HUD/TopBar/Items"), "0");
    FlyAndCrash();
    // Holds only because the steps are fixed and the reset puts the course back exactly; anything
    // left over from the first flight would change the number.
    EXPECT_EQ(static_cast<int>(session->distance), flown) << "the same flight over the course from its start";
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Items"), "Item diambil: 1") << "the stretch's items came back";
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Best"), "Terbaik: " + std::to_string(best) + " m");
    // The line was filled by the first flight, so it has to be cleared and not just left unset.
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Record"), "");
    EXPECT_EQ(rt.FindService<engine::Prefs>()->GetInt(GliderSessionBehaviour::kBestDistanceKey), best);
}

TEST_F(GliderSceneTest, APauseAddsNoDistanceAndBackLeavesForTheMenu) {
    ASSERT_TRUE(WaitShown("Canvas/StartPanel/Card/Start", 1));
    Press("Canvas/StartPanel/Card/Start");
    Frames(30);
    Press("Canvas/HUD/Pause");
    const float held = session->distance;
    // Two seconds at 4 units a second would add 8 to the distance if the pause let it run.
    Frames(120);
    EXPECT_FLOAT_EQ(session->distance, held);
    EXPECT_FALSE(Shown("Canvas/ResultPanel/Panel")) << "no crash while paused, though the glider is low";
    Press("Canvas/PausePanel/Window/Quit");
    Wait(0.8);
    // Leaving goes through the loading scene: the master holds the menu's name as the destination
    // while the loading scene is the active one.
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

}  // namespace
}  // namespace vexor::testing
