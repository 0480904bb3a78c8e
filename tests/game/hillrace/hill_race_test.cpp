/*
 * Drives the hill race scene over JSON courses, checks the race rules and the course parser with
 * tables, and steps the moving background pieces. For a scene test the fixture parses the course,
 * registers a builder that reads it, loads the scene and waits for the car to settle. The race
 * outcome comes from the recorded RACING_RESULT posts, and the canvas and saved data are compared
 * with it. The course must be set before the scene loads, and the car pointer is valid only after
 * Enter. The rule and parser tests need no scene, while the parallax and decoration tests build
 * bare objects on the base fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/hillrace/car_controller_2d.h"
#include "game/hillrace/hill_decoration.h"
#include "game/hillrace/hill_race_rules.h"
#include "game/hillrace/hill_track.h"
#include "game/hillrace/parallax_layer.h"
#include "game/hillrace/score_manager.h"
#include "game/hillrace/timer_progress.h"
#include "game/scenes/model_templates.h"
#include "game/scenes/twod_scenes.h"
#include "tests/game/glider/twod_fixture.h"

namespace vexor::testing {
namespace {

using engine::GameObject;

/// The hill race scene over a course given as JSON, the robot's hill car in the registry.
class HillRaceTest : public TwoDFixture {
protected:
    // Level ground runs well past the start and the finish, so nothing but the gas decides the
    // drive. The items stand 6 units apart on the way, and the last one has an id without a
    // calorie value.
    static constexpr const char* kFlat = R"({"ground":[[-20,0],[200,0]],"start":[0,0],"finish":40,
        "items":[{"at":[10,1],"id":1},{"at":[16,1],"id":2},{"at":[22,1],"id":3},{"at":[28,1],"id":9}]})";

    void SetUp() override {
        TwoDFixture::SetUp();
        RegisterModelTemplates(rt);
        master->selectedCarCID = std::string(kRobot) + "_HILL";
        // The registry key must be the same string as selectedCarCID, as that is how the selection
        // leads to the car's template.
        master->loadedObjects[master->selectedCarCID] = engine::Asset::Of<engine::ObjectTemplate>(
            "template", std::make_shared<const engine::ObjectTemplate>(
                            engine::ObjectTemplate{"HillCarModel", R"({"cid":"VXR_UNIT_A","colour":"#3366cc"})"}));
        // Watched before the race starts; Results and Won read from this record.
        Watch(DvMessageCenter::RACING_RESULT);
    }
    /// Loads the scene over the course `json`.
    void Load(const std::string& json) {
        std::string error;
        auto parsed = HillTrack::FromJson(json, &error);
        ASSERT_TRUE(parsed) << error;
        // Kept in a member because the builder reads it later, through `this`, when the scene is
        // loaded.
        track = *parsed;
        rt.RegisterScene("VexorMiniGame_AcrobaticRace", 12, [this](engine::Runtime& r) {
            BuildHillRaceScene(r, track);
            manager = r.FindObjectOfType<ScoreManager>();
        });
        rt.LoadScene("VexorMiniGame_AcrobaticRace");
        Frames(3);
        ASSERT_NE(manager, nullptr);
    }
    /// Loads the scene and lets the car placed there settle on its wheels.
    void Enter(const std::string& json) {
        // A fatal assertion inside Load returns from Load alone. The wrapper makes Enter stop as
        // well, so a null manager is not dereferenced on the next line.
        ASSERT_NO_FATAL_FAILURE(Load(json));
        ASSERT_NE(manager->car, nullptr);
        car = manager->car;
        Frames(60);  // the car settles on its wheels
    }
    /// Holds the gas pedal until the race has a result, for at most `seconds`.
    bool DriveToResult(double seconds) {
        events->PointerDown(2, kGas);
        // Counts 60 frames to a second, so a limit of 20 s is 1200 frames, and stops early at the
        // first result.
        for (int i = 0; i < static_cast<int>(seconds * 60) && Results() == 0; ++i)
            Frames(1);
        // The pedal is released on a timeout as well as on a result, so no press carries over into
        // the rest of the test.
        events->PointerUp(2, kGas);
        Frames(1);
        return Results() > 0;
    }
    std::size_t Results() { return Posts(DvMessageCenter::RACING_RESULT).size(); }
    // Looks at the first result only; the count is tested first so that element 0 exists.
    bool Won() { return Results() > 0 && *Posts(DvMessageCenter::RACING_RESULT)[0].TryGet<bool>(); }
    float CarX() const { return car->transform().position().x; }

    /// The gas pedal's centre on the screen (it sits 520 right, 230 down from the centre).
    static constexpr engine::Vec2 kGas{640 + 520, 360 - 230};
    HillTrack track;
    ScoreManager* manager = nullptr;
    CarController2D* car = nullptr;
};

/// A rock dropped from above onto the car's roof.
GameObject* DropRock(engine::Runtime& rt, engine::Vec2 at) {
    GameObject* rock = rt.CreateGameObject("FallingRock");
    rock->SetTag("Rock");
    rock->transform().SetPosition({at.x, at.y, 0});
    rock->AddComponent<engine::Rigidbody2D>()->SetMass(5);
    rock->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    return rock;
}

TEST_F(HillRaceTest, AWinShowsTheResultSavesTheStarAndSendsTheScore) {
    ASSERT_NO_FATAL_FAILURE(Enter(kFlat));
    EXPECT_NEAR(CarX(), 0, 0.5f);
    EXPECT_TRUE(car->isGrounded);
    EXPECT_EQ(Text("Canvas/HUD/TopBar/Timer"), "00:01") << "the clock runs from the car's first frame";
    ASSERT_TRUE(DriveToResult(20));
    EXPECT_TRUE(Won());
    EXPECT_GT(CarX(), 38);
    EXPECT_TRUE(car->isWin);
    // A kinematic body no longer answers to forces, so the car stays under control after the
    // finish.
    EXPECT_TRUE(car->body->isKinematic());
    // Items 1, 2 and 3 give 80, 120 and 140; id 9 gives nothing. Only the time star is earned.
    EXPECT_EQ(manager->calorie, 340);
    EXPECT_EQ(manager->starCount, 1);
    // Whole division: 340 / 30 = 11, and one star adds 1700, which makes 1711.
    EXPECT_EQ(manager->totalScore, 340 / 30 + 1700);
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "EXCELLENT");
    // The shown 1000 is not the distance the stars are judged by: it would pass the 750 mark, yet
    // the time star is the only one here.
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Distance"), "1000") << "a win shows 1000 wherever the finish is";
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Score"), "1711");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Calorie"), "340");
    // A quarter of the score with the fraction dropped: 1711 / 4 = 427.
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Exp"), "427");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Level"), "Level 0") << "the level before the award";
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.VexorGetLV(kRobot), 1);
    EXPECT_EQ(saved.VexorGetExp(kRobot), 427) << "the race rule keeps the whole total at a level-up";
    // Called with the game's number alone on a const object, this reads the stored star count; the
    // call with a second argument writes it.
    EXPECT_EQ(saved.MapSetMiniGameStar(2), 1);
    // The clock stopped at the finish; the HUD no longer follows the car.
    const std::string time = Text("Canvas/HUD/TopBar/Timer");
    Wait(2);
    EXPECT_EQ(Text("Canvas/HUD/TopBar/Timer"), time);
    EXPECT_FALSE(Shown("Canvas/EndGroup/End")) << "the end button waits 4 s";
    AnswerScoreDialog();
    // About 2 s of the 4 s have gone by already, so 3 more are enough.
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 3));
    Press("Canvas/EndGroup/End");
    Wait(0.8);
    // The end button stores the target's name and opens the loading scene first, so the two names
    // differ.
    EXPECT_EQ(master->nextSceneName, "VexorCoreGame_Level1");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(HillRaceTest, ARockOnTheCarLosesOnceAndALaterRockChangesNothing) {
    // A best of 2 stored beforehand makes it visible if the lost race, with its 0 stars, were to
    // overwrite it.
    master->playerData->MapSetMiniGameStar(2, 2);
    ASSERT_NO_FATAL_FAILURE(Enter(kFlat));
    DropRock(rt, {CarX(), 3});
    Wait(1.5);
    ASSERT_EQ(Results(), 1u);
    EXPECT_FALSE(Won());
    EXPECT_FALSE(car->isActive);
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "GAMEOVER");
    EXPECT_EQ(manager->starCount, 0) << "no finish, no time star";
    // Aimed at the car that is already out of the race; the result count must stay at 1.
    DropRock(rt, {CarX() + 0.3f, 3});
    Wait(1.5);
    EXPECT_EQ(Results(), 1u);
    EXPECT_EQ(Saved().MapSetMiniGameStar(2), 2) << "a weaker race keeps the best star count";
}

TEST_F(HillRaceTest, ACarOnItsRoofLoses) {
    ASSERT_NO_FATAL_FAILURE(Enter(kFlat));
    // Half a turn about z puts the wheels on top. At x 5 the car is far from the finish at 40, so
    // a result here can only come from the roof.
    car->transform().SetPositionAndRotation({5, 1.0f, 0}, engine::Quat::Euler({0, 0, 180}));
    Wait(2);
    ASSERT_EQ(Results(), 1u);
    EXPECT_FALSE(Won());
}

TEST_F(HillRaceTest, APauseFreezesTheRaceAndTheEndButtonStillWorksAfterResuming) {
    ASSERT_NO_FATAL_FAILURE(Enter(kFlat));
    Press("Canvas/PauseButton");
    Frames(1);
    EXPECT_EQ(rt.time().timeScale, 0);
    // The race clock in seconds, compared again after 60 frames at time scale 0.
    const float held = manager->timer->startTime;
    // The gas is held during the pause to show that input does not move the car either. It is
    // released before resuming, so DriveToResult begins with a fresh press.
    events->PointerDown(2, kGas);
    Frames(60);
    EXPECT_FLOAT_EQ(manager->timer->startTime, held);
    EXPECT_NEAR(CarX(), 0, 0.5f);
    events->PointerUp(2, kGas);
    Press("Canvas/PauseWindow/Window/Resume");
    Frames(1);
    EXPECT_EQ(rt.time().timeScale, 1);
    ASSERT_TRUE(DriveToResult(20));
    AnswerScoreDialog();
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 5));
    Press("Canvas/EndGroup/End");
    Wait(0.8);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(HillRaceTest, ALockedRobotScoresButGainsNoExperience) {
    // The lock touches the experience only: the same course still scores 1711, as in the win test.
    master->playerData->VexorSetUnlocked(kRobot, false, engine::DateTime(2026, 12, 25, 9, 0));
    ASSERT_NO_FATAL_FAILURE(Enter(kFlat));
    ASSERT_TRUE(DriveToResult(20));
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Score"), "1711");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Exp"), "0");
    EXPECT_EQ(Saved().VexorGetExp(kRobot), 0);
    EXPECT_EQ(Saved().VexorGetLV(kRobot), 0);
}

TEST_F(HillRaceTest, ARobotWithoutACarFormChoosesACarFirst) {
    master->selectedCarCID.clear();
    // Load and not Enter, because Enter insists on a car and none exists until one is chosen.
    ASSERT_NO_FATAL_FAILURE(Load(kFlat));
    EXPECT_TRUE(Shown("Canvas/CarPanel/Play"));
    EXPECT_EQ(manager->car, nullptr);
    EXPECT_FALSE(manager->gameStart);
}

TEST(HillRaceRules, StarsScoreCaloriesAndTheClock) {
    struct StarCase {
        int calorie, distance;
        float seconds;
        bool won;
        int stars, score;
    };
    // One star each for 2000 calories, a distance of 750, and a win in at most 120 s. In the
    // fourth row 2429 / 30 gives 80, and the calorie and distance stars count even though the race
    // was lost, so the score is 80 + 2 * 1700 = 3480.
    const StarCase stars[] = {
        {2000, 750, 120.0f, true, 3, 66 + 3 * 1700},  // every star, at each threshold exactly
        {2000, 800, 120.5f, true, 2, 66 + 2 * 1700},  // too slow for the time star
        {1999, 749, 60.0f, true, 1, 66 + 1700},       // 1999 / 30 = 66, the remainder dropped
        {2429, 900, 30.0f, false, 2, 80 + 2 * 1700},  // a loss earns no time star
        {29, 0, 0.0f, false, 0, 0},
    };
    for (const StarCase& c : stars) {
        EXPECT_EQ(HillStars(c.calorie, c.distance, c.seconds, c.won), c.stars) << c.calorie << " " << c.distance;
        // Takes the expected star count, not the computed one, so an error in HillStars does not
        // show up here as a second failure.
        EXPECT_EQ(HillScore(c.calorie, c.stars), c.score) << c.calorie;
    }
    // Ids outside 1 to 3, zero and negative ones included, are worth nothing.
    const std::pair<int, int> items[] = {{1, 80}, {2, 120}, {3, 140}, {0, 0}, {4, 0}, {-1, 0}};
    for (const auto& [id, calories] : items)
        EXPECT_EQ(HillItemCalories(id), calories) << id;
    // Seconds are cut, not rounded, so 59.99 stays at 00:59. Minutes run on past the hour, and a
    // negative time reads as zero.
    const std::pair<float, const char*> clock[] = {
        {0, "00:00"}, {59.99f, "00:59"}, {61.5f, "01:01"}, {3600, "60:00"}, {-3, "00:00"}};
    for (const auto& [seconds, text] : clock)
        EXPECT_EQ(HillTimerText(seconds), text) << seconds;
}

TEST(HillRaceRules, TheRaceLevelRuleKeepsTheWholeTotal) {
    // Eleven entries, one for each level from 0 to 10; a total of 100 ends level 0. In the third
    // case below 10 + 900 = 910 is past every entry up to 900, yet the level rises just from 3 to
    // 4.
    const std::vector<int> thresholds = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
    struct Case {
        int lv, exp, gained, lvAfter, expAfter;
    };
    const Case cases[] = {
        {0, 0, 99, 0, 99},     // short of the threshold
        {0, 50, 50, 1, 100},   // reaching it raises the level, the total stays
        {3, 10, 900, 4, 910},  // one level at most
        {10, 5, 500, 10, 5},   // level 10 gains nothing
    };
    for (const Case& c : cases) {
        PlayerData data;
        // The robot needs an entry before its level and experience are set; the empty data at the
        // end covers a robot without one.
        data.kivetsDatas.Add("VXR_T");
        data.VexorSetLV("VXR_T", c.lv);
        data.VexorSetEXP("VXR_T", c.exp);
        const RaceLevelOutcome outcome = RaceLevelStep(data, "VXR_T", c.gained, thresholds);
        EXPECT_EQ(outcome.levelBefore, c.lv);
        EXPECT_EQ(data.VexorGetLV("VXR_T"), c.lvAfter) << c.lv << " + " << c.gained;
        EXPECT_EQ(data.VexorGetExp("VXR_T"), c.expAfter) << c.lv << " + " << c.gained;
    }
    PlayerData empty;
    // An unknown robot stays at level 0, although a gain of 500 would be enough for a known one.
    EXPECT_EQ(RaceLevelStep(empty, "VXR_NONE", 500, thresholds).levelAfter, 0);
}

TEST(HillTrackContent, RefusesBadCoursesAndReadsTheGround) {
    // One broken rule to a course, in order: unfinished JSON, a single ground point, ground that
    // runs backwards (x 5 to 4), a finish beyond the ground, a finish before the start, a rock
    // without size, an item without an id, an unknown decoration kind, a decoration without a
    // place, and a negative size.
    const char* bad[] = {
        "[",
        R"({"ground":[[0,0]],"start":[0,0],"finish":1})",
        R"({"ground":[[0,0],[5,1],[4,0]],"start":[0,0],"finish":3})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":20})",
        R"({"ground":[[0,0],[10,0]],"start":[5,0],"finish":2})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":8,"rocks":[{"at":[4,1],"spawner":2,"radius":0}]})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":8,"items":[{"at":[4,1]}]})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":8,"decorations":[{"kind":"kite","at":[4,6]}]})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":8,"decorations":[{"kind":"cloud"}]})",
        R"({"ground":[[0,0],[10,0]],"start":[0,0],"finish":8,"decorations":[{"kind":"cloud","at":[4,6],"size":-1}]})",
    };
    for (const char* json : bad) {
        std::string error;
        EXPECT_FALSE(HillTrack::FromJson(json, &error)) << json;
        // A refusal must also explain itself; an error left empty fails here.
        EXPECT_NE(error.find("hill track"), std::string::npos) << json;
    }
    std::string error;
    const auto track = HillTrack::FromJson(R"({"ground":[[0,0],[10,5],[20,5]],"start":[0,0],"finish":15})", &error);
    ASSERT_TRUE(track) << error;
    EXPECT_FLOAT_EQ(track->GroundY(-5), 0);
    // Between two points the height is interpolated: 4 / 10 of the rise of 5 is 2. Outside the
    // ground the nearest end's height holds, hence 0 at -5 and 5 at 30.
    EXPECT_FLOAT_EQ(track->GroundY(4), 2);
    EXPECT_FLOAT_EQ(track->GroundY(30), 5);
}

}  // namespace
}  // namespace vexor::testing
namespace vexor::testing {
namespace {
// Returns the game's own course as unparsed text; Enter parses it and shows the reason if it is
// refused.
std::string ContentTrack() {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/data/hill_race_track.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(HillRaceTest, TheContentCourseIsDrivenToTheFinishWithTheGasAlone) {
    ASSERT_NO_FATAL_FAILURE(Enter(ContentTrack()));
    // The limit is longer than the 120 s of the time star, so a slow finish fails on the star
    // count and not as a missing result.
    ASSERT_TRUE(DriveToResult(150));
    EXPECT_TRUE(Won()) << "stopped at x " << CarX();
    // Three stars need 2000 calories, a distance of 750 and at most 120 s, so a change to the
    // course's items, length or slopes can break this.
    EXPECT_EQ(manager->starCount, 3) << manager->calorie << " calories in " << manager->timer->startTime << " s";
}
}  // namespace
}  // namespace vexor::testing
namespace vexor::testing {
namespace {
TEST_F(TwoDFixture, AParallaxLayerFollowsTheCameraByItsFactorAndWrapsByWholeWidths) {
    GameObject* camera = rt.CreateGameObject("Camera");
    GameObject* layer = rt.CreateGameObject("Layer");
    layer->transform().SetPosition({0, 1, 5});
    auto* parallax = layer->AddComponent<ParallaxLayer>();
    parallax->cameraTransform = &camera->transform();
    parallax->factor = {0.5f, 0.25f};
    parallax->textureWidth = 10;
    // One frame with the camera at the origin, so the first row's movement is measured from there.
    Frames(1);
    struct Step {
        float cameraX, cameraY, layerX, layerY;
    };
    // The rows build on each other, so their order matters. From the second to the third the
    // camera moves 41, which carries the layer by 20.5 from 9.5 to 30; that is 30 behind, so three
    // widths of 10 bring it to 60. On the way back it moves by -32 from 62 to 30, then three
    // widths the other way to 0.
    const Step steps[] = {
        {4, 4, 2, 2},      // half the camera's way across, a quarter of its way up
        {19, 0, 9.5f, 1},  // 9.5 behind the camera: less than a width, no jump
        {60, 0, 60, 1},    // 30 behind: three widths caught up at once
        {64, 0, 62, 1},    // following on from there
        {0, 0, 0, 1},      // and the same way back
    };
    for (const Step& s : steps) {
        camera->transform().SetPosition({s.cameraX, s.cameraY, -10});
        Frames(1);
        const engine::Vec3 at = layer->transform().position();
        EXPECT_FLOAT_EQ(at.x, s.layerX) << "camera at " << s.cameraX;
        EXPECT_FLOAT_EQ(at.y, s.layerY) << "camera at " << s.cameraX;
        // The camera sits at z -10, but the layer keeps its own depth.
        EXPECT_FLOAT_EQ(at.z, 5);
    }
}
}  // namespace
}  // namespace vexor::testing
namespace vexor::testing {
namespace {
TEST_F(TwoDFixture, CloudsDriftWithinTheirLimitsOnGameTimeAndBalloonsBounceTwoUnits) {
    GameObject* cloud = rt.CreateGameObject("Cloud");
    cloud->transform().SetPosition({0, 8, 1});
    auto* drift = cloud->AddComponent<DriftingDecoration>();
    drift->minDirection = {-1, 0, 0};
    drift->maxDirection = {-0.5f, 0, 0};
    drift->spinSpeed = 90;
    GameObject* balloon = rt.CreateGameObject("Balloon");
    balloon->transform().SetPosition({5, 3, 1});
    balloon->AddComponent<BouncingItem>();
    Frames(1);
    // The direction may fall anywhere between the two limits, so x is tested as a range; both y
    // limits are 0, which leaves exactly 0.
    EXPECT_GE(drift->direction.x, -1);
    EXPECT_LE(drift->direction.x, -0.5f);
    EXPECT_EQ(drift->direction.y, 0);

    const engine::Vec3 from = cloud->transform().position();
    Frames(60);
    // The direction is also the speed in units per second, so 60 frames move the cloud by
    // direction.x.
    EXPECT_NEAR(cloud->transform().position().x - from.x, drift->direction.x, 0.05f) << "a second's drift";
    EXPECT_NEAR(cloud->transform().eulerAngles().z, 90, 2) << "a second's spin";
    EXPECT_NEAR(balloon->transform().position().y, 1, 0.05f) << "down 2 units in a second";
    Frames(60);
    EXPECT_NEAR(balloon->transform().position().y, 3, 0.05f) << "and back";

    rt.time().timeScale = 0;
    const engine::Vec3 paused = cloud->transform().position();
    Frames(30);
    // Compared exactly, without a tolerance: at time scale 0 not even a small step is allowed.
    EXPECT_EQ(cloud->transform().position().x, paused.x) << "the clock stopped";
}
}  // namespace
}  // namespace vexor::testing
