/*
 * Checks which component a coroutine routine belongs to, and so when it has to stop. A routine is
 * tied to the component whose member it is, or which it takes as first argument, and not to the
 * component that called StartRoutine. The tests start routines across two components, then destroy
 * or deactivate one side and ask the scheduler whether the handle still runs. Counters and a
 * journal show how many frames a routine really saw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace engine::test {
namespace {

/// A component whose member routines count frames in its own fields: resuming one after the component is gone
/// writes freed memory, which AddressSanitizer reports.
class Worker : public Component {
public:
    int ticks = 0;
    std::vector<std::string>* journal = nullptr;
    // Never ends by itself, so when its handle stops running, something else has stopped it.
    Routine Work() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
            if (journal) journal->push_back("tick");
        }
    }
    // Ends after one frame, which lets an awaiting parent go on.
    Routine Briefly() {
        co_await NextFrame{};
        ++ticks;
    }
};

class Starter : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    // Waits first on a child that ends and then on one that does not, so the parent can be caught
    // during either wait.
    Routine AwaitChild(Worker* worker) {
        journal->push_back("parent waits");
        co_await worker->Briefly();
        journal->push_back("child done");
        co_await worker->Work();
    }
};

/// A free routine bound to the component it is given first.
Routine Poke(Worker& worker) {
    for (;;) {
        co_await NextFrame{};
        ++worker.ticks;
    }
}

class RoutineOwnership : public ::testing::Test {
protected:
    Worker* MakeWorker(const char* name) { return rt.CreateGameObject(name)->AddComponent<Worker>(); }
    Starter* MakeStarter() { return rt.CreateGameObject("Starter")->AddComponent<Starter>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(0.1);
    }
    // Declared before the runtime, so it is destroyed after it and stays usable during teardown.
    std::vector<std::string> journal;
    Runtime rt;
};

TEST_F(RoutineOwnership, AMemberRoutineStartedByAnotherComponentEndsWithItsOwnComponent) {
    Starter* a = MakeStarter();
    Worker* b = MakeWorker("B");
    b->journal = &journal;
    // The starter and the owner differ here: a makes the call, but the routine is a member of b.
    const RoutineHandle handle = a->StartRoutine(b->Work());
    ASSERT_TRUE(handle);
    Frames(2);
    EXPECT_EQ(journal.size(), 2u);

    rt.Destroy(&b->gameObject());
    Frames(1);  // The worker still ticks in this frame: destruction happens at its end.
    EXPECT_FALSE(rt.routines().IsRunning(handle));
    Frames(4);  // Under ASan a resume on the freed worker would fail here.
    // Two ticks from the first two frames and one from the frame in which the worker was
    // destroyed; the four later frames add none.
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(RoutineOwnership, DeactivatingTheBoundComponentsObjectStopsItsRoutineNotTheStarters) {
    Starter* a = MakeStarter();
    Worker* b = MakeWorker("B");
    const RoutineHandle handle = a->StartRoutine(b->Work());
    b->gameObject().SetActive(false);
    // No step lies between the two lines, so deactivation ends the routine at once.
    EXPECT_FALSE(rt.routines().IsRunning(handle));

    // The starter going does not stop a routine it only started.
    b->gameObject().SetActive(true);
    const RoutineHandle again = a->StartRoutine(b->Work());
    rt.Destroy(&a->gameObject());
    Frames(3);
    EXPECT_TRUE(rt.routines().IsRunning(again));
    // The routine stopped earlier saw no frame and does not come back with reactivation, so all
    // three ticks are from the new one.
    EXPECT_EQ(b->ticks, 3);
}

TEST_F(RoutineOwnership, AFreeRoutineIsBoundToTheComponentItTakesFirst) {
    Starter* a = MakeStarter();
    Worker* b = MakeWorker("B");
    const RoutineHandle handle = a->StartRoutine(Poke(*b));
    Frames(1);
    EXPECT_EQ(b->ticks, 1);
    rt.Destroy(&b->gameObject());
    Frames(3);
    EXPECT_FALSE(rt.routines().IsRunning(handle));
}

TEST_F(RoutineOwnership, AnAwaitedChildTiesTheParentToItsComponentWhileItRuns) {
    // With 0 the destroy is requested while the parent waits on Briefly; with 2 that child has
    // ended and the parent waits on Work.
    for (const int destroyAfter : {0, 2}) {
        SCOPED_TRACE(destroyAfter);
        journal.clear();
        Starter* a = MakeStarter();
        a->journal = &journal;
        Worker* b = MakeWorker("B");
        const RoutineHandle handle = a->StartRoutine(a->AwaitChild(b));
        Frames(destroyAfter);
        rt.Destroy(&b->gameObject());
        Frames(4);
        EXPECT_FALSE(rt.routines().IsRunning(handle));
        EXPECT_TRUE(rt.routines().RunningCount() == 0);
        // Removes this round's starter so that the next round begins without it.
        rt.Destroy(&a->gameObject());
        Frames(1);
    }
}

TEST_F(RoutineOwnership, AChildThatEndedNoLongerTiesTheParent) {
    class Waiter : public Component {
    public:
        // Counts frames after the child has ended, when the parent runs on its own again.
        int after = 0;
        Routine Run(Worker* worker) {
            co_await worker->Briefly();
            for (;;) {
                co_await NextFrame{};
                ++after;
            }
        }
    };
    Waiter* a = rt.CreateGameObject("A")->AddComponent<Waiter>();
    Worker* b = MakeWorker("B");
    const RoutineHandle handle = a->StartRoutine(a->Run(b));
    Frames(2);  // The child ended in the first frame.
    rt.Destroy(&b->gameObject());
    Frames(3);
    EXPECT_TRUE(rt.routines().IsRunning(handle));
    // Three frames ran after the destroy was requested, so a parent that no longer depends on the
    // worker has counted at least three.
    EXPECT_GE(a->after, 3);
}

TEST_F(RoutineOwnership, ARoutineOfAGoneComponentIsRefused) {
    Starter* a = MakeStarter();
    Worker* b = MakeWorker("B");
    b->gameObject().SetActive(false);
    // The worker's object is inactive, so the handle comes back empty, a warning is logged and
    // nothing is left running.
    EXPECT_FALSE(a->StartRoutine(b->Work()));
    EXPECT_TRUE(rt.log().Contains("not started", LogLevel::Warning));
    EXPECT_EQ(rt.routines().RunningCount(), 0u);
}

TEST_F(RoutineOwnership, StoppingTheLeavingScenesRoutinesSparesPersistentOwners) {
    rt.RegisterScene("One", 0, [](Runtime&) {});
    rt.RegisterScene("Two", 1, [](Runtime&) {});
    rt.LoadScene("One");
    Frames(1);
    Worker* persistent = MakeWorker("Persistent");
    rt.DontDestroyOnLoad(&persistent->gameObject());
    Worker* local = MakeWorker("Local");
    // A scene component starts a persistent component's routine: it belongs to the persistent one.
    const RoutineHandle kept = local->StartRoutine(persistent->Work());
    // The reverse pairing: the starter is persistent, but the routine belongs to the scene's
    // component and must stop.
    const RoutineHandle stopped = persistent->StartRoutine(local->Work());
    rt.StopAllRoutinesOfActiveScene();
    EXPECT_TRUE(rt.routines().IsRunning(kept));
    EXPECT_FALSE(rt.routines().IsRunning(stopped));
    rt.LoadScene("Two");
    Frames(2);
    // The routine outlasts the change of scene although its starter, Local, was created in scene
    // One.
    EXPECT_TRUE(rt.routines().IsRunning(kept));
}

}  // namespace
}  // namespace engine::test
