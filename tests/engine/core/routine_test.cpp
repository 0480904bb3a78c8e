/*
 * Runs coroutine routines on a real Runtime and checks when they start, resume, stop and release
 * their frames. A test starts a routine through a Host component, advances time with Step or
 * Frames, and compares the order of the lines that the routine bodies append to a shared journal.
 * FrameGuard locals add a line when a frame is destroyed, which tells a stopped routine from one
 * that is merely still waiting. Starting a routine already runs its body up to the first wait, so
 * several tests clear the journal before the step they measure.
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

namespace engine::test {
namespace {

using ::testing::ElementsAre;

/// Notes when a routine frame is destroyed, whether it finished or was stopped.
struct FrameGuard {
    // Not owned: the list must outlive the coroutine frame that holds this guard, since the
    // destructor writes through it.
    std::vector<std::string>* journal;
    std::string name;
    ~FrameGuard() { journal->push_back(name + " gone"); }
};

class Host : public Component {};

class Routines : public ::testing::Test {
protected:
    Host* MakeHost(const char* name = "Host") { return rt.CreateGameObject(name)->AddComponent<Host>(); }
    // With the default step, n frames cover n * 0.1 seconds; the waits in the routines below are
    // chosen against that.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
};

// A 0.25 s wait falls between the second and third 0.1 s step, so three steps are enough to wake
// it and two are not.
Routine Timed(std::vector<std::string>& journal, bool real) {
    if (real)
        co_await WaitForRealSeconds(0.25);
    else
        co_await WaitForSeconds(0.25);
    journal.push_back("woke");
}

TEST_F(Routines, GameWaitsFreezeWhilePausedAndRealWaitsDoNot) {
    for (bool real : {false, true}) {
        journal.clear();
        Host* host = MakeHost();
        rt.time().timeScale = 0;
        host->StartRoutine(Timed(journal, real));
        // Five steps make 0.5 s of real time but no game time at scale 0, so only the real wait
        // has ended here.
        Frames(5);
        EXPECT_EQ(journal.size(), real ? 1u : 0u) << (real ? "real" : "game");
        rt.time().timeScale = 1;
        // Another 0.3 s lets the game wait pass its 0.25 s. The real routine has already finished
        // and must not write a second line, hence the same count of 1 for both.
        Frames(3);
        EXPECT_EQ(journal.size(), 1u) << (real ? "real" : "game");
    }
}

Routine Counter(std::vector<std::string>& journal, double wait) {
    journal.push_back("start");
    co_await WaitForSeconds(wait);
    journal.push_back("after");
}

TEST_F(Routines, StartRunsToFirstWaitAndZeroWaitLastsOneFrame) {
    Host* host = MakeHost();
    // The body runs inside StartRoutine up to its co_await, so "start" is there before any step. A
    // wait of 0 still suspends, and "after" comes with the next step.
    host->StartRoutine(Counter(journal, 0));
    EXPECT_THAT(journal, ElementsAre("start"));
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("start", "after"));
}

// The tag is taken by value so that the coroutine frame holds its own copy; a reference to the
// caller's temporary string would dangle once the starting statement ends.
Routine Looping(std::vector<std::string>& journal, std::string tag) {
    for (;;) {
        journal.push_back(tag);
        co_await NextFrame{};
    }
}

TEST_F(Routines, StopByNameStopsOnlyThatName) {
    Host* host = MakeHost();
    Host* other = MakeHost("Other");
    host->StartRoutine(Looping(journal, "charge"), "ButtonCharge");
    other->StartRoutine(Looping(journal, "charge2"), "ButtonCharge");
    host->StartRoutine(Looping(journal, "keep"), "Keep");
    host->StopRoutine("ButtonCharge");
    // Drops the lines written at start, so what follows comes from the next step alone.
    journal.clear();
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("charge2", "keep"));
    // Unlike the component's StopRoutine, which left the other host's routine of the same name
    // running, this stops the name for both owners.
    rt.routines().StopNamedEverywhere("ButtonCharge");
    journal.clear();
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("keep"));
}

Routine Child(std::vector<std::string>& journal) {
    FrameGuard guard{&journal, "child"};
    journal.push_back("child start");
    co_await WaitForSeconds(10);
    journal.push_back("child end");
}

Routine Parent(std::vector<std::string>& journal, bool* resumed) {
    FrameGuard guard{&journal, "parent"};
    // The child begins within the parent's own start, so its first line is journaled before the
    // test takes a step.
    co_await Child(journal);
    *resumed = true;
}

TEST_F(Routines, StoppingARoutineThatAwaitsAChildDestroysBoth) {
    Host* host = MakeHost();
    bool resumed = false;
    RoutineHandle h = host->StartRoutine(Parent(journal, &resumed));
    rt.Step(0.1);
    host->StopRoutine(h);
    // The child's frame goes before the frame of the parent awaiting it, and "child end" is
    // missing because the stop came 0.1 s into a 10 s wait.
    EXPECT_THAT(journal, ElementsAre("child start", "child gone", "parent gone"));
    EXPECT_FALSE(rt.routines().IsRunning(h));
    // 200 steps make 20 s, twice the child's wait: a child left alive would have finished by now
    // and set the flag through its parent.
    Frames(200);
    EXPECT_FALSE(resumed);
}

Routine QuickChild(std::vector<std::string>& journal) {
    journal.push_back("child");
    co_await NextFrame{};
    journal.push_back("child done");
}

Routine Sequence(std::vector<std::string>& journal) {
    co_await QuickChild(journal);
    journal.push_back("parent resumed");  // In the same step as the child's end.
    co_await NextFrame{};
    journal.push_back("parent done");
}

TEST_F(Routines, ParentResumesInTheStepItsChildEnds) {
    // No step has run yet, but the start passes through the parent into the child and halts at the
    // child's NextFrame.
    MakeHost()->StartRoutine(Sequence(journal));
    EXPECT_THAT(journal, ElementsAre("child"));
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("child", "child done", "parent resumed"));
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("child", "child done", "parent resumed", "parent done"));
}

Routine Guarded(std::vector<std::string>& journal, bool* resumed) {
    FrameGuard guard{&journal, "routine"};
    co_await WaitForSeconds(1);
    *resumed = true;
}

TEST_F(Routines, OwnerDestroyedOrDeactivatedMidWaitEndsTheRoutine) {
    for (bool destroy : {true, false}) {
        journal.clear();
        Host* host = MakeHost();
        bool resumed = false;
        host->StartRoutine(Guarded(journal, &resumed));
        rt.Step(0.1);
        if (destroy)
            rt.Destroy(&host->gameObject());
        else
            host->gameObject().SetActive(false);
        // Two seconds pass, well beyond the 1 s wait, so a routine still scheduled would set the
        // flag.
        Frames(20);
        // Exactly one line: the frame is destroyed once, and this happens while the runtime is
        // still running rather than at its teardown.
        EXPECT_THAT(journal, ElementsAre("routine gone"));
        EXPECT_FALSE(resumed);
    }
}

TEST_F(Routines, DisablingTheComponentAloneKeepsItsRoutines) {
    Host* host = MakeHost();
    bool resumed = false;
    host->StartRoutine(Guarded(journal, &resumed));
    host->SetEnabled(false);
    // Eleven steps instead of ten, because 0.1 added ten times in double arithmetic ends just
    // below 1.0.
    Frames(11);
    EXPECT_TRUE(resumed);
}

TEST_F(Routines, InactiveObjectRefusesToStartARoutine) {
    Host* host = MakeHost();
    host->gameObject().SetActive(false);
    bool resumed = false;
    // Calling Guarded creates the coroutine before StartRoutine can refuse it, yet none of its
    // body runs. The FrameGuard is therefore never constructed, and discarding the frame leaves no
    // "gone" line either.
    EXPECT_FALSE(host->StartRoutine(Guarded(journal, &resumed)));
    EXPECT_TRUE(journal.empty());  // Its body never began.
    Frames(20);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(rt.log().Contains("not started", LogLevel::Warning));
}

Routine StopsItself(Host* host, std::vector<std::string>& journal) {
    FrameGuard guard{&journal, "self"};
    co_await NextFrame{};
    // The stop comes from inside the running body, whose frame cannot be destroyed while it
    // executes. The code up to the next co_await still runs; there the frame is destroyed, and the
    // last line is not reached.
    host->StopAllRoutines();
    journal.push_back("continues to its next wait");
    co_await NextFrame{};
    journal.push_back("never");
}

TEST_F(Routines, ARoutineStoppedWhileRunningEndsAtItsNextWait) {
    Host* host = MakeHost();
    host->StartRoutine(StopsItself(host, journal));
    Frames(3);
    EXPECT_THAT(journal, ElementsAre("continues to its next wait", "self gone"));
}

Routine DestroysOwnObject(Host* host, std::vector<std::string>& journal) {
    FrameGuard guard{&journal, "destroyer"};
    co_await NextFrame{};
    // After this call the body uses nothing but its own frame and the journal; host must not be
    // touched again, as its object has been destroyed.
    host->runtime().DestroyImmediate(&host->gameObject());
    co_await NextFrame{};
    journal.push_back("never");
}

TEST_F(Routines, ARoutineDestroyingItsOwnObjectIsSafe) {
    Host* host = MakeHost();
    host->StartRoutine(DestroysOwnObject(host, journal));
    Frames(3);
    EXPECT_THAT(journal, ElementsAre("destroyer gone"));
}

// The flag is a reference so that every check reads the test's variable; a copy in the frame would
// stay false and the second wait would not end.
Routine Conditions(std::vector<std::string>& journal, const bool& flag) {
    co_await WaitUntil([] { return true; });
    journal.push_back("no wait for a condition that holds");
    co_await WaitWhile([&] { return !flag; });
    journal.push_back("flag seen");
}

TEST_F(Routines, ConditionWaitsCheckOncePerFrame) {
    bool flag = false;
    MakeHost()->StartRoutine(Conditions(journal, flag));
    EXPECT_THAT(journal, ElementsAre("no wait for a condition that holds"));
    // Three checks find the flag false and add nothing; the first step after it changes lets the
    // routine go on.
    Frames(3);
    EXPECT_EQ(journal.size(), 1u);
    flag = true;
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("no wait for a condition that holds", "flag seen"));
}

struct Operation {
    bool done = false;
    bool IsDone() const { return done; }
};

// The shared pointer is taken by value, so the suspended frame keeps the operation alive by
// itself.
Routine AwaitsOperation(std::vector<std::string>& journal, std::shared_ptr<Operation> op) {
    co_await WaitForOperation(op);
    journal.push_back("operation done");
}

TEST_F(Routines, AwaitsAnAsyncOperationAndContinuesAtOnceWhenAlreadyDone) {
    auto pending = std::make_shared<Operation>();
    auto finished = std::make_shared<Operation>(Operation{true});
    Host* host = MakeHost();
    // An operation that is done does not suspend the routine at all: the line is written before
    // StartRoutine returns.
    host->StartRoutine(AwaitsOperation(journal, finished));
    EXPECT_THAT(journal, ElementsAre("operation done"));
    host->StartRoutine(AwaitsOperation(journal, pending));
    Frames(2);
    EXPECT_EQ(journal.size(), 1u);
    pending->done = true;
    rt.Step(0.01);
    EXPECT_EQ(journal.size(), 2u);
}

class PhaseNotes : public Component {
public:
    // Must be set before the first step, as Update and LateUpdate use it without a null check.
    std::vector<std::string>* journal = nullptr;

protected:
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
};

Routine EndOfFrames(std::vector<std::string>& journal) {
    co_await EndOfFrame{};
    journal.push_back("end of frame");
    // This wait begins in the end-of-frame phase itself and must last until the end of the
    // following frame, not complete again in the same one.
    co_await EndOfFrame{};
    journal.push_back("end of next frame");
}

TEST_F(Routines, EndOfFrameRunsAfterLateUpdate) {
    auto* notes = rt.CreateGameObject("Notes")->AddComponent<PhaseNotes>();
    notes->journal = &journal;
    rt.Step(0.01);
    journal.clear();
    notes->StartRoutine(EndOfFrames(journal));
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("Update", "LateUpdate", "end of frame"));
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("Update", "LateUpdate", "end of frame", "Update", "LateUpdate",
                                     "end of next frame"));
}

Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("broken content");
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    Host* host = MakeHost();
    RoutineHandle h = host->StartRoutine(Throws(), "Loader");
    // The exception is thrown on resumption, inside this step. It must not escape from Step, or
    // the test would fail here before reaching its checks.
    rt.Step(0.01);
    EXPECT_FALSE(rt.routines().IsRunning(h));
    EXPECT_TRUE(rt.log().Contains("routine Loader ended by an exception: broken content", LogLevel::Error));
}

TEST_F(Routines, SceneWideStopSparesPersistentOwners) {
    rt.RegisterScene("Level", 0, nullptr);
    Host* keeper = MakeHost("Keeper");
    rt.DontDestroyOnLoad(&keeper->gameObject());
    Host* local = MakeHost("Local");
    keeper->StartRoutine(Looping(journal, "send"));
    local->StartRoutine(Looping(journal, "timer"));
    // Both owners have a running routine at this point; only the one whose object was not marked
    // to persist loses it.
    rt.StopAllRoutinesOfActiveScene();
    journal.clear();
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAre("send"));
}

}  // namespace
}  // namespace engine::test
