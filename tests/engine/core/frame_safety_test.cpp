/*
 * Checks that faults and awkward timing inside a frame stay contained: throwing conditions, a
 * throwing Awake and objects destroyed while their scene is being built. Small components record
 * what the runtime calls on them, the tests step whole frames, and then the records and the log
 * are compared. The last two tests pin down which delta time each callback sees and which lines a
 * full log keeps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "tests/engine/core/recorder.h"

namespace engine::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Adds nothing to Component; it is only there to own a routine.
class Host : public Component {};

/// Counts its frames; optionally throws from Awake or destroys its own object there.
class Probe : public Component {
public:
    enum class InAwake { Nothing, Throw, DestroySelf };
    explicit Probe(InAwake inAwake = InAwake::Nothing) : inAwake_(inAwake) {}
    int updates = 0;
    bool started = false;
    std::vector<float> fixedDeltas;
    std::vector<float> frameDeltas;

protected:
    void Awake() override {
        if (inAwake_ == InAwake::Throw) throw std::runtime_error("broken awake");
        // Asks for the destruction while the object is still being set up, which is the moment the
        // scene test is about.
        if (inAwake_ == InAwake::DestroySelf) runtime().Destroy(&gameObject());
    }
    void Start() override { started = true; }
    void Update() override {
        ++updates;
        // Update and FixedUpdate read the same field and store it apart, so a value left over from
        // the other phase would show.
        frameDeltas.push_back(runtime().time().deltaTime);
    }
    void FixedUpdate() override { fixedDeltas.push_back(runtime().time().deltaTime); }

private:
    InAwake inAwake_;
};

// The coroutine keeps a reference to resumed, so that variable must outlive the routine. It is
// counted up only if the condition once returns true.
Routine WaitOn(bool (*condition)(), int& resumed) {
    co_await WaitUntil(condition);
    ++resumed;
}

TEST(FrameSafety, AThrowingWaitConditionEndsItsRoutineAndFramesGoOn) {
    Runtime rt;
    Host* host = rt.CreateGameObject("Host")->AddComponent<Host>();
    Probe* probe = rt.CreateGameObject("Probe")->AddComponent<Probe>();
    // Static because the condition must be a plain function pointer, which a lambda with captures
    // cannot become. The assignment below resets it when the test is repeated in one process.
    static bool armed = false;
    armed = false;
    int resumed = 0;
    const RoutineHandle handle =
        host->StartRoutine(WaitOn(+[]() -> bool {
            if (armed) throw std::runtime_error("condition broke");
            return false;
        }, resumed), "Waiter");
    rt.Step(0.1);
    armed = true;
    // The throw comes in the first of these frames. The probe must still be updated in all 1 + 11
    // = 12, since one broken routine may not cost the others a frame.
    for (int i = 0; i < 11; ++i) rt.Step(0.1);
    EXPECT_FALSE(rt.routines().IsRunning(handle));
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(probe->updates, 12);
    EXPECT_TRUE(rt.log().Contains("routine Waiter ended: its wait condition threw: condition broke", LogLevel::Error));
    EXPECT_FALSE(rt.log().Contains("inside a frame"));
}

TEST(FrameSafety, AwakeThrowingWhenAddedToALiveObjectIsLoggedAndTheComponentStillEnables) {
    Runtime rt;
    GameObject* object = rt.CreateGameObject("Live");
    Probe* probe = object->AddComponent<Probe>(Probe::InAwake::Throw);
    // Checked before any frame: on a live object Awake runs inside AddComponent, and the exception
    // does not reach the caller.
    EXPECT_TRUE(rt.log().Contains("exception in Awake of Live: broken awake", LogLevel::Error));
    rt.Step(0.1);
    EXPECT_TRUE(probe->started);
}

TEST(FrameSafety, AnObjectDestroyedWhileItsSceneIsBuiltNeverStarts) {
    for (const bool atFirstFrame : {true, false}) {
        SCOPED_TRACE(atFirstFrame ? "loaded at the first frame" : "loaded at the end of a frame");
        Runtime rt;
        std::vector<std::string> journal;
        Probe* kept = nullptr;
        rt.RegisterScene("Level", 0, [&](Runtime& r) {
            GameObject* doomed = r.CreateGameObject("Doomed");
            doomed->AddComponent<Recorder>(journal, true);
            doomed->AddComponent<Probe>(Probe::InAwake::DestroySelf);
            kept = r.CreateGameObject("Kept")->AddComponent<Probe>();
        });
        // A frame stepped beforehand moves the load from the start of the next Step() to its end.
        if (!atFirstFrame) rt.Step(0.1);
        rt.LoadScene("Level");
        rt.Step(0.1);  // At the first frame the load comes before the frame's work; otherwise after it.
        // When the scene loads at the end of a frame, Kept gets its first Update only in this
        // second step.
        rt.Step(0.1);
        // Every call has its counterpart, Awake with OnDestroy and OnEnable with OnDisable, and no
        // Start comes between them.
        EXPECT_THAT(journal, ElementsAre("Doomed.Awake", "Doomed.OnEnable", "Doomed.OnDisable", "Doomed.OnDestroy"));
        ASSERT_NE(kept, nullptr);
        EXPECT_GT(kept->updates, 0);
    }
}

TEST(FrameSafety, DuringFixedStepsDeltaTimeIsTheFixedStep) {
    Runtime rt;
    Probe* probe = rt.CreateGameObject("Probe")->AddComponent<Probe>();
    // The frame time differs from the fixed step on purpose, so the two cannot be mistaken for
    // each other.
    rt.Step(0.05);  // Start; 2 fixed steps of 0.02 s
    rt.Step(0.05);
    ASSERT_FALSE(probe->fixedDeltas.empty());
    for (float dt : probe->fixedDeltas) EXPECT_FLOAT_EQ(dt, rt.time().fixedDeltaTime);
    EXPECT_THAT(probe->frameDeltas, Contains(0.05f));
    EXPECT_THAT(probe->frameDeltas, Not(Contains(rt.time().fixedDeltaTime)));
}

TEST(FrameSafety, TheLogKeepsItsNewestLinesOnceFull) {
    Log log;
    log.SetCapacity(3);
    for (int i = 0; i < 10; ++i) log.Info("line " + std::to_string(i));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines().front().text, "line 7");
    EXPECT_EQ(log.Lines().back().text, "line 9");
    // Lowering the capacity drops the older lines at once, without waiting for the next one to be
    // logged.
    log.SetCapacity(1);
    EXPECT_EQ(log.Lines().front().text, "line 9");
}

}  // namespace
}  // namespace engine::test
