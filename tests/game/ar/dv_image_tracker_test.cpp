/*
 * Drives DvImageTracker with rendered camera pictures and checks which notifications reach the
 * message bus. The suite generates two cards and saves them in a target database; a test pushes
 * frames into an injected camera, steps the Runtime, and compares the names the probes wrote to
 * the trace. One test covers appearing and disappearing cards, another the ways a scene can lack a
 * camera or usable targets. The last leaves the camera out and posts notifications directly, to
 * check how TargetHelperBehaviour reacts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/ar/ar_session.h"
#include "engine/ar/image_target_behaviour.h"
#include "engine/ar/synthetic_view.h"
#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/ar/dv_image_tracker.h"
#include "game/ar/target_helper_behaviour.h"
#include "game/core/dv_message_center.h"
#include "tests/game/core/bus_fixture.h"

namespace vexor::testing {
namespace {

using namespace engine::ar;

// Size of the background and of every view Show renders; the card's centre there, {320, 240}, is
// the middle of this frame.
constexpr int kW = 640, kH = 480;

/// Two cards in a database file, the camera frames a test feeds, and a scene holding both targets and the tracker.
class DvImageTrackerTest : public BusTest {
protected:
    // Runs once for the suite, so the tests share these pictures and the database file and must
    // not change them.
    static void SetUpTestSuite() {
        cardA = new CameraFrame(GeneratePatternPicture(21, 420, 600, "A"));
        cardB = new CameraFrame(GeneratePatternPicture(22, 420, 600, "B"));
        background = new CameraFrame(GenerateBackground(4, kW, kH));
        // A file of this process's own: the suite's tests run side by side in separate processes.
        dbPath = new std::string(
            (std::filesystem::temp_directory_path() / ("vexor_dv_image_tracker-" + std::to_string(::getpid()) + ".vxt"))
                .string());
        // All four pointers are set before the first ASSERT, which returns from this function on
        // failure, so the teardown can still use them. The names given here are what a target's
        // targetName has to match.
        TargetDatabase db;
        std::string error;
        ASSERT_TRUE(db.AddPicture("CARD_A", *cardA, error)) << error;
        ASSERT_TRUE(db.AddPicture("CARD_B", *cardB, error)) << error;
        ASSERT_TRUE(db.Save(*dbPath, error)) << error;
    }
    static void TearDownTestSuite() {
        std::filesystem::remove(*dbPath);
        delete cardA;
        delete cardB;
        delete background;
        delete dbPath;
    }

    // Registers one probe per notification: index 0 is camera ready, 1 is found, 2 is lost. Tests
    // rely on this order when they read probes[1].
    void SetUp() override {
        BusTest::SetUp();
        for (const DvName* name : {&DvMessageCenter::AR_CAMERA_READY, &DvMessageCenter::AR_TRACKING_FOUND,
                                   &DvMessageCenter::AR_TRACKING_LOST}) {
            probes.push_back(MakeProbe(name->Text()));
        }
        // Handlers are taken only after the vector has stopped growing, since push_back may move
        // its elements and leave anything tied to a probe's old address dangling.
        center.AddObserver(probes[0].Handler(), DvMessageCenter::AR_CAMERA_READY);
        center.AddObserver(probes[1].Handler(), DvMessageCenter::AR_TRACKING_FOUND);
        center.AddObserver(probes[2].Handler(), DvMessageCenter::AR_TRACKING_LOST);
    }

    // The session takes ownership of the camera. Moving the unique_ptr does not move the camera
    // itself, so the returned reference stays good for pushing frames while the session keeps it.
    InjectedCameraSource& AddSession() {
        auto camera = std::make_unique<InjectedCameraSource>(clock);
        InjectedCameraSource& source = *camera;
        rt.AddService<ArSession>(std::move(camera));
        return source;
    }

    // The object and its target share one name, which lets a test recognise the target by the name
    // of the object in a payload. The "Content" child is child 0, whose active state shows whether
    // the card's content is visible.
    ImageTargetBehaviour* AddTarget(const std::string& name, const std::string& database) {
        engine::GameObject* object = rt.CreateGameObject(name);
        auto* target = object->AddComponent<ImageTargetBehaviour>();
        target->targetName = name;
        target->databaseFile = database;
        target->storage = TargetStorage::FullPath;
        rt.CreateGameObject("Content", object);
        return target;
    }

    // The ratio 600 / 420, about 1.43, is the card's height over its width, as generated in
    // SetUpTestSuite.
    static CameraFrame Show(const CameraFrame& card) {
        return RenderView(card, ViewCorners(kW, kH, 600.f / 420.f, 0.7f, 0, 0, {320, 240}), *background);
    }

    // Joins the names with spaces, so two posts within one step read as "X Y" and cannot pass for
    // one. No posts give an empty string.
    std::string Trace() const {
        std::string out;
        for (const auto& t : trace)
            out += (out.empty() ? "" : " ") + t;
        return out;
    }

    static CameraFrame* cardA;
    static CameraFrame* cardB;
    static CameraFrame* background;
    static std::string* dbPath;
    engine::ManualClock clock;
    engine::Runtime rt;
    std::vector<Probe> probes;
};

// Null until SetUpTestSuite fills them; static members that are not inline need these definitions
// outside the class.
CameraFrame* DvImageTrackerTest::cardA = nullptr;
CameraFrame* DvImageTrackerTest::cardB = nullptr;
CameraFrame* DvImageTrackerTest::background = nullptr;
std::string* DvImageTrackerTest::dbPath = nullptr;

TEST_F(DvImageTrackerTest, PostsOneFoundPerAppearanceAndOneLostPerDisappearance) {
    InjectedCameraSource& camera = AddSession();
    ImageTargetBehaviour* a = AddTarget("CARD_A", *dbPath);
    AddTarget("CARD_B", *dbPath);  // the same database named twice is read once
    rt.CreateGameObject("Tracker")->AddComponent<DvImageTracker>();

    // In order: nothing twice, card A appears and stays, card B replaces it directly, nothing
    // twice, then A returns. The repeats check that an unchanged state is not posted again.
    const CameraFrame frames[] = {*background,  *background, Show(*cardA), Show(*cardA),
                                  Show(*cardB), *background, *background,  Show(*cardA)};
    std::vector<std::string> perFrame;
    for (const auto& frame : frames) {
        camera.Push(frame);
        // Cleared before each step, so every perFrame entry holds only what that one frame caused.
        trace.clear();
        rt.Step(1.0 / 60);
        perFrame.push_back(Trace());
        // Frames are told apart by address, which works only because the loop takes them by
        // reference. Index 2 is the first view of card A.
        if (&frame == &frames[2]) {
            EXPECT_TRUE(a->gameObject().GetChild(0)->activeSelf()) << "the card's content shows on it";
            const auto object = probes[1].lastPayload.GetRef<engine::GameObject>();
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->name(), "CARD_A");
            EXPECT_GT(a->gameObject().transform().localPosition().z, 0) << "placed ahead of the camera";
        }
        // Index 5 is the first empty frame after the cards, the one that posts the loss.
        if (&frame == &frames[5]) {
            EXPECT_FALSE(a->gameObject().GetChild(0)->activeSelf());
        }
    }
    // The camera's first frame opens the scene; the start in the lost state posts nothing; switching from one card to
    // another without a frame of nothing in between posts nothing either.
    EXPECT_EQ(perFrame, (std::vector<std::string>{"AR_CAMERA_READY", "", "AR_TRACKING_FOUND", "", "",
                                                  "AR_TRACKING_LOST", "", "AR_TRACKING_FOUND"}));
}

TEST_F(DvImageTrackerTest, WithoutACameraOrTargetsTheSceneOpensDarkAndTheReasonIsLogged) {
    struct Case {
        const char* what;
        // The denied flag matters only together with session, as without a session no camera is
        // made. Only the last case overrides the default target.
        bool session, denied;
        std::string database;
        const char* logged;
        const char* target = "CARD_A";
    };
    // A database of an older feature recipe: the same file with its recipe byte lowered.
    const std::string stale = *dbPath + ".stale";
    {
        std::ifstream in(*dbPath, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes[7] = 1;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any case reads it.
        std::ofstream(stale, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Each case pairs a setup with a fragment its log must contain. The last uses the good
    // database, which holds CARD_A and CARD_B, so asking for CARD_C leaves exactly 1 target
    // lacking.
    const Case cases[] = {
        {"no camera background", false, false, "", "no camera background"},
        {"a refused camera", true, true, "", "camera denied"},
        {"a missing database", true, false, "/nonexistent/cards.vxt", "cannot read target database"},
        {"a stale database", true, false, stale, "is stale"},
        {"a database without the card", true, false, *dbPath, "lack 1 of the scene's targets (CARD_C)", "CARD_C"},
    };
    for (const auto& c : cases) {
        // A fresh Runtime per case keeps one case's log lines from satisfying the next one's
        // check.
        engine::Runtime runtime;
        engine::ManualClock cameraClock;
        // Stays null without a session, which is why the push below is guarded.
        InjectedCameraSource* camera = nullptr;
        if (c.session) {
            auto source = std::make_unique<InjectedCameraSource>(cameraClock);
            camera = source.get();
            camera->SetDenied(c.denied);
            runtime.AddService<ArSession>(std::move(source));
        }
        auto* target = runtime.CreateGameObject(c.target)->AddComponent<ImageTargetBehaviour>();
        target->targetName = c.target;
        target->databaseFile = c.database;
        target->storage = TargetStorage::FullPath;
        runtime.CreateGameObject("Tracker")->AddComponent<DvImageTracker>();
        trace.clear();
        // Three steps show that readiness is posted once and not per frame. Card A is in view each
        // time, so a wrongly reported find would appear in the trace.
        for (int i = 0; i < 3; ++i) {
            if (camera) camera->Push(Show(*cardA));
            runtime.Step(1.0 / 60);
        }
        EXPECT_TRUE(runtime.log().Contains(c.logged)) << c.what;
        // The scene opens all the same (on a dark camera), and an unrecognisable card finds nothing.
        EXPECT_EQ(Trace(), "AR_CAMERA_READY") << c.what;
    }
    // The loop uses only EXPECT checks, which do not return early, so a failed check still lets
    // this cleanup run.
    std::filesystem::remove(stale);
}

TEST_F(DvImageTrackerTest, TheAimingFrameShowsTheMessageAndFollowsTracking) {
    std::string error;
    // TargetState starts at 1 and there are no transitions, so the test observes the parameter
    // alone and not a change of animation state.
    auto controller = engine::LoadAnimatorController(
        R"({"parameters": [{"name": "TargetState", "type": "int", "default": 1}], "clips": [{"name": "idle", "length": 1}],
            "states": [{"name": "Idle", "clip": "idle"}], "transitions": []})",
        &error);
    ASSERT_NE(controller, nullptr) << error;
    engine::GameObject* frame = rt.CreateGameObject("TargetHelper");
    auto* helper = frame->AddComponent<TargetHelperBehaviour>();
    helper->targetHelperAnimator = frame->AddComponent<engine::Animator>(controller);
    helper->targetMessage = rt.CreateGameObject("Message", frame)->AddComponent<engine::UIText>();

    // No Runtime step follows the posts in this test: the helper has to react within the
    // PostNotification call itself.
    center.PostNotification(DvMessageCenter::AR_TARGET_MESSAGE, this, DvPayload("Scan Kivets\nBlaze"));
    EXPECT_EQ(helper->targetMessage->text(), "Scan Kivets\nBlaze");
    // Found comes before lost because 1 is also the parameter's default; only after a change to 0
    // does a 1 show that the loss was handled.
    center.PostNotification(DvMessageCenter::AR_TRACKING_FOUND, this);
    EXPECT_EQ(helper->targetHelperAnimator->GetInteger("TargetState"), 0);
    center.PostNotification(DvMessageCenter::AR_TRACKING_LOST, this);
    EXPECT_EQ(helper->targetHelperAnimator->GetInteger("TargetState"), 1);
    frame->SetActive(false);
    center.PostNotification(DvMessageCenter::AR_TARGET_MESSAGE, this, DvPayload("later"));
    EXPECT_EQ(helper->targetMessage->text(), "Scan Kivets\nBlaze") << "a disabled frame no longer listens";
}

}  // namespace
}  // namespace vexor::testing
