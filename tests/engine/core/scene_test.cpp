/*
 * Checks in what order a scene load tears down and builds objects, and which requests are refused.
 * The fixture registers two scenes whose builders create objects with Recorder components, and
 * these share one journal with the scene-loaded callback. LoadScene only queues a request and a
 * Step carries it out, so the tests step before they look at the journal or the active scene.
 * LoadFromUpdate makes the same request from within a running frame, where the swap has to wait
 * for that frame to finish.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/core/recorder.h"

namespace engine::test {
namespace {

using ::testing::ElementsAreArray;

class LoadFromUpdate : public Component {
public:
    std::string target;
    std::vector<std::string>* journal = nullptr;

protected:
    void Update() override {
        // An empty target means idle. Clearing it after the request keeps a router that survives
        // the load from asking again each frame.
        if (target.empty()) return;
        runtime().LoadScene(target);
        journal->push_back("asked");  // The caller keeps running after asking.
        target.clear();
    }
};

class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder makes First_A with a child First_A1, and First_B beside them; the nesting
        // shows whether children are handled before or after their parent.
        rt.RegisterScene("First", 0, [this](Runtime& r) {
            GameObject* a = r.CreateGameObject("First_A");
            a->AddComponent<Recorder>(journal);
            r.CreateGameObject("First_A1", a)->AddComponent<Recorder>(journal);
            r.CreateGameObject("First_B")->AddComponent<Recorder>(journal);
        });
        rt.RegisterScene("Second", 1, [this](Runtime& r) {
            r.CreateGameObject("Second_A")->AddComponent<Recorder>(journal);
        });
        rt.AddSceneLoadedCallback([this](const SceneInfo& s) {
            journal.push_back("loaded " + s.name + " #" + std::to_string(s.buildIndex));
        });
    }
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
};

TEST_F(SceneLoading, LoadOrderIsCreateEnableCallbackStartThenFrames) {
    ASSERT_TRUE(rt.LoadScene("First"));
    EXPECT_TRUE(journal.empty());  // Deferred.
    rt.Step(0.01);
    // Awake and OnEnable come in pairs, object by object, as the builder adds the recorders. Start
    // is held back until the whole scene is built and the callback has run, but still falls in the
    // same step.
    EXPECT_THAT(journal, ElementsAreArray({"First_A.Awake", "First_A.OnEnable", "First_A1.Awake", "First_A1.OnEnable",
                                           "First_B.Awake", "First_B.OnEnable", "loaded First #0", "First_A.Start",
                                           "First_A1.Start", "First_B.Start"}));
    EXPECT_EQ(rt.activeScene().name, "First");
    EXPECT_EQ(rt.activeScene().buildIndex, 0);
}

TEST_F(SceneLoading, OutgoingSceneIsDisabledWholeBeforeAnythingIsDestroyed) {
    rt.LoadScene("First");
    rt.Step(0.01);
    // The router has no Recorder, so its own removal with the old scene leaves no trace beyond
    // "asked".
    auto* router = rt.CreateGameObject("Router")->AddComponent<LoadFromUpdate>();
    router->journal = &journal;
    router->target = "Second";
    journal.clear();
    rt.Step(0.01);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "asked");
    journal.erase(journal.begin());
    // All three OnDisable calls precede the first OnDestroy, and First_A1 goes before its parent
    // in both rounds. Second_A has no Start yet because this load ran after the frame; it follows
    // in the next step.
    EXPECT_THAT(journal,
                ElementsAreArray({"First_A1.OnDisable", "First_A.OnDisable", "First_B.OnDisable", "First_A1.OnDestroy",
                                  "First_A.OnDestroy", "First_B.OnDestroy", "Second_A.Awake", "Second_A.OnEnable",
                                  "loaded Second #1"}));
    journal.clear();
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAreArray({"Second_A.Start"}));
    EXPECT_EQ(rt.Find("First_A"), nullptr);
}

TEST_F(SceneLoading, PersistentObjectsSurviveAndReloadGivesFreshState) {
    rt.LoadScene("First");
    rt.Step(0.01);
    GameObject* keeper = rt.CreateGameObject("Keeper");
    keeper->AddComponent<Recorder>(journal);
    rt.DontDestroyOnLoad(keeper);
    // The reloaded scene has a new object of the same name, so a lookup by name cannot show that
    // the old one is gone; the weak pointer can.
    std::weak_ptr<GameObject> before = rt.Find("First_B")->Ref();
    rt.LoadScene("First");
    rt.Step(0.01);
    rt.Step(0.01);
    EXPECT_EQ(rt.Find("Keeper"), keeper);
    EXPECT_FALSE(keeper->IsDestroyed());
    GameObject* after = rt.Find("First_B");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(before.expired());
    EXPECT_FALSE(after->IsDestroyed());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Keeper.OnDisable"), 0);
}

TEST_F(SceneLoading, UnknownScenesAndTakenNamesAreRefused) {
    EXPECT_FALSE(rt.LoadScene("Nowhere"));
    EXPECT_TRUE(rt.log().Contains("unknown scene \"Nowhere\"", LogLevel::Error));
    EXPECT_FALSE(rt.LoadScene(42));
    // A name or a build index that is taken is enough for refusal: here "First" comes with the
    // free index 7, below the free name "Third" with index 1.
    EXPECT_FALSE(rt.RegisterScene("First", 7, nullptr));
    EXPECT_FALSE(rt.RegisterScene("Third", 1, nullptr));
    // The failed loads above must leave nothing queued for a later step.
    EXPECT_FALSE(rt.IsLoadPending());
}

TEST_F(SceneLoading, LoadRequestedInsideAFrameTakesEffectAfterIt) {
    rt.LoadScene("First");
    rt.Step(0.01);
    GameObject* keeper = rt.CreateGameObject("Router");
    // Makes the router outlive the swap, unlike the scene-bound router used earlier.
    rt.DontDestroyOnLoad(keeper);
    auto* router = keeper->AddComponent<LoadFromUpdate>();
    router->journal = &journal;
    router->target = "Second";
    journal.clear();
    rt.Step(0.01);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "asked");
    EXPECT_EQ(rt.activeScene().name, "Second");
}

}  // namespace
}  // namespace engine::test
