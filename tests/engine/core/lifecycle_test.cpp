/*
 * Checks the order in which the runtime calls components' lifecycle methods, and how the object
 * tree and templates behave around it. The order tests give recorder components one shared list of
 * strings, act on the tree or step the runtime, then compare the list with the exact entries
 * expected. Where a test has several phases, it clears the list between them, so an expectation
 * covers only the latest action. Small components that spawn, destroy or throw inside Update cover
 * changes made while a frame is running. The hierarchy and template tests look at poses, lookups
 * and returned pointers as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/core/recorder.h"

namespace engine::test {
namespace {

using ::testing::ElementsAreArray;

// A tree: Root -> (A -> A1), B, every object with a recorder; built as one batch like a template.
struct Tree {
    GameObject* root;
    GameObject* a;
    GameObject* a1;
    GameObject* b;
};

// Each recorder is added before the object's children are created, yet the wake-up order comes
// from the tree, because the objects are made inside one Build call. The pointers leave the
// callback through the captured t, while Build itself is given the root. The recorders keep the
// journal by reference.
Tree BuildTree(Runtime& rt, std::vector<std::string>& journal) {
    Tree t{};
    rt.Build([&] {
        t.root = rt.CreateGameObject("Root");
        t.root->AddComponent<Recorder>(journal);
        t.a = rt.CreateGameObject("A", t.root);
        t.a->AddComponent<Recorder>(journal);
        t.a1 = rt.CreateGameObject("A1", t.a);
        t.a1->AddComponent<Recorder>(journal);
        t.b = rt.CreateGameObject("B", t.root);
        t.b->AddComponent<Recorder>(journal);
        return t.root;
    });
    return t;
}

// One row of the table: act runs on a tree that has already lived through a frame, and expected is
// the whole journal that act must leave, with no extra entries allowed.
struct LifecycleCase {
    // This becomes the test's name suffix, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::function<void(Runtime&, Tree&)> act;
    std::vector<std::string> expected;
};

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

// The first step lets the pending Start calls happen, and clearing the journal then drops them
// together with the wake-up entries. The tree's recorders do not note frame events, so a case may
// step the runtime without adding Update entries to its expected list.
TEST_P(LifecycleOrder, FollowsTheDocumentedOrder) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    Tree tree = BuildTree(rt, journal);
    rt.Step(1.0 / 60);
    journal.clear();
    GetParam().act(rt, tree);
    EXPECT_THAT(journal, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Hierarchy, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"DeactivateDisablesChildrenFirst",
                      [](Runtime&, Tree& t) { t.root->SetActive(false); },
                      {"A1.OnDisable", "A.OnDisable", "B.OnDisable", "Root.OnDisable"}},
        LifecycleCase{"ReactivateEnablesParentsFirstWithoutSecondAwakeOrStart",
                      [](Runtime& rt, Tree& t) {
                          t.root->SetActive(false);
                          t.root->SetActive(true);
                          // The step would bring out a second Start if reactivation had queued
                          // one. The expected list ends with the OnEnable entries, so none was
                          // queued.
                          rt.Step(1.0 / 60);
                      },
                      {"A1.OnDisable", "A.OnDisable", "B.OnDisable", "Root.OnDisable", "Root.OnEnable", "A.OnEnable",
                       "A1.OnEnable", "B.OnEnable"}},
        LifecycleCase{"ActivatingChildUnderInactiveParentCallsNothing",
                      [](Runtime&, Tree& t) {
                          // The four expected entries come from two calls: switching A off
                          // disables A1 and A, then switching Root off disables only B and Root.
                          // Switching A on again adds nothing, because Root above it is still
                          // inactive.
                          t.a->SetActive(false);
                          t.root->SetActive(false);
                          t.a->SetActive(true);
                      },
                      {"A1.OnDisable", "A.OnDisable", "B.OnDisable", "Root.OnDisable"}},
        LifecycleCase{"DestroyWaitsForTheEndOfTheFrameAndDisablesBeforeDestroying",
                      [](Runtime& rt, Tree& t) {
                          // Destroying A takes A1 with it. The whole subtree is disabled before
                          // the first OnDestroy, and in both passes the child comes before its
                          // parent.
                          rt.Destroy(t.a);
                          t.a->transform();  // Still valid memory during the frame.
                          rt.Step(1.0 / 60);
                      },
                      {"A1.OnDisable", "A.OnDisable", "A1.OnDestroy", "A.OnDestroy"}},
        LifecycleCase{"DestroyImmediateRunsAtOnce",
                      [](Runtime& rt, Tree& t) { rt.DestroyImmediate(t.b); },
                      {"B.OnDisable", "B.OnDestroy"}},
        LifecycleCase{"DisablingAComponentAloneCallsOnlyOnDisable",
                      [](Runtime&, Tree& t) { t.a->components()[0]->SetEnabled(false); },
                      {"A.OnDisable"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Awake and OnEnable come as a pair for each object, parent before child, and are already in the
// journal when Build returns. Start is held back until the first step.
TEST(Lifecycle, BatchWakesWholeTreeThenStartsBeforeFirstUpdate) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    BuildTree(rt, journal);
    EXPECT_THAT(journal, ElementsAreArray({"Root.Awake", "Root.OnEnable", "A.Awake", "A.OnEnable", "A1.Awake",
                                           "A1.OnEnable", "B.Awake", "B.OnEnable"}));
    journal.clear();
    rt.Step(1.0 / 60);
    EXPECT_THAT(journal, ElementsAreArray({"Root.Start", "A.Start", "A1.Start", "B.Start"}));
}

TEST(Lifecycle, ComponentOnInactiveObjectWakesOnlyWhenActivated) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    GameObject* o = rt.CreateGameObject("O");
    // The object is switched off before it gets its component, so adding the recorder does not
    // wake it. Even a full step leaves the journal empty.
    o->SetActive(false);
    o->AddComponent<Recorder>(journal);
    rt.Step(0.1);
    EXPECT_TRUE(journal.empty());
    // Activation brings the delayed Awake and OnEnable, and the next step brings Start. The
    // journal needs no clearing here because it was shown to be empty.
    o->SetActive(true);
    rt.Step(0.1);
    EXPECT_THAT(journal, ElementsAreArray({"O.Awake", "O.OnEnable", "O.Start"}));
}

TEST(Lifecycle, FramePhasesRunInOrderAndFixedStepsFollowGameTime) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    GameObject* o = rt.CreateGameObject("O");
    o->AddComponent<Recorder>(journal, true);
    rt.Step(0.05);  // 2 fixed steps of 0.02, 0.01 carried over.
    EXPECT_THAT(journal, ElementsAreArray({"O.Awake", "O.OnEnable", "O.Start", "O.FixedUpdate", "O.FixedUpdate",
                                           "O.Update", "O.LateUpdate"}));
    journal.clear();
    // With a time scale of 0 no game time is added, so the 0.01 carried over stays below the 0.02
    // a fixed step needs. Update and LateUpdate still run, with a scaled delta of 0 and the
    // unscaled delta unchanged.
    rt.time().timeScale = 0;
    rt.Step(0.05);
    EXPECT_THAT(journal, ElementsAreArray({"O.Update", "O.LateUpdate"}));
    EXPECT_EQ(rt.time().deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(rt.time().unscaledDeltaTime, 0.05f);
}

// Changing the tree from inside lifecycle calls.
class Spawner : public Component {
public:
    explicit Spawner(std::vector<std::string>& journal) : journal_(journal) {}
    // Also serves as the marker that the spawn has happened, so a second Update would do nothing.
    GameObject* spawned = nullptr;

protected:
    void Update() override {
        if (spawned) return;
        spawned = runtime().CreateGameObject("Spawned");
        spawned->AddComponent<Recorder>(journal_, true);
        // Destroy takes effect at the end of the frame, so this component still exists while its
        // own Update returns.
        runtime().Destroy(&gameObject());
    }

private:
    std::vector<std::string>& journal_;
};

// An object created during Update gets Awake and OnEnable in that same frame but no Start, Update
// or LateUpdate until the next one.
TEST(Lifecycle, ObjectsAddedDuringUpdateJoinFromTheNextFrame) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    GameObject* s = rt.CreateGameObject("S");
    s->AddComponent<Spawner>(journal);
    // A weak reference does not keep the object alive, so its expiry shows that the runtime really
    // let go of the spawner. A raw pointer could not tell.
    std::weak_ptr<GameObject> spawnerObject = s->Ref();
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAreArray({"Spawned.Awake", "Spawned.OnEnable"}));
    EXPECT_TRUE(spawnerObject.expired());
    journal.clear();
    // Two steps of 0.01 add up to one fixed step of 0.02, which is why exactly one FixedUpdate
    // appears in this frame.
    rt.Step(0.01);
    EXPECT_THAT(journal,
                ElementsAreArray({"Spawned.Start", "Spawned.FixedUpdate", "Spawned.Update", "Spawned.LateUpdate"}));
    EXPECT_EQ(rt.Find("S"), nullptr);
    EXPECT_NE(rt.Find("Spawned"), nullptr);
}

// Removes its own object in the middle of the Update pass, without waiting for the end of the
// frame.
class SelfDestroyer : public Component {
protected:
    void Update() override { runtime().DestroyImmediate(&gameObject()); }
};

TEST(Lifecycle, DestroyImmediateDuringUpdateSkipsLaterCallsSafely) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    GameObject* o = rt.CreateGameObject("O");
    o->AddComponent<SelfDestroyer>();
    // The recorder comes after the destroyer on the same object and notes frame events, so an
    // Update or LateUpdate on the destroyed object would show up in the journal.
    o->AddComponent<Recorder>(journal, true);
    rt.Step(0.01);
    EXPECT_THAT(journal, ElementsAreArray({"O.Awake", "O.OnEnable", "O.Start", "O.OnDisable", "O.OnDestroy"}));
    rt.Step(0.01);
    EXPECT_TRUE(rt.Objects().empty());
}

TEST(Hierarchy, ReparentingKeepsWorldPoseAndRefusesCycles) {
    Runtime rt;
    GameObject* a = rt.CreateGameObject("A");
    GameObject* b = rt.CreateGameObject("B");
    a->transform().SetPosition({1, 2, 3});
    b->transform().SetPosition({10, 0, 0});
    EXPECT_TRUE(a->SetParent(b));
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
    // The local position is the world position less the parent's: 1 - 10 = -9, while y and z stay
    // 2 and 3 because the parent has 0 there.
    EXPECT_EQ(a->transform().localPosition(), (Vec3{-9, 2, 3}));
    // B is already A's parent, so this would close a loop; making A its own parent is refused in
    // the same way.
    EXPECT_FALSE(b->SetParent(a));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(rt.Find("B/A"), a);
    EXPECT_EQ(a->Path(), "B/A");
    a->SetTag("PlayerCameraTarget");
    EXPECT_EQ(b->FindDescendantWithTag("PlayerCameraTarget"), a);
    EXPECT_EQ(b->GetChild(0), a);
    EXPECT_EQ(b->GetChild(1), nullptr);
}

TEST(Templates, InstantiateBuildsAFreshTreeAtAPose) {
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown still writes to it.
    Runtime rt;
    // The builder runs again for each Instantiate, so each copy gets its own objects and
    // recorders.
    rt.RegisterTemplate("Crate", [&](Runtime& r) {
        GameObject* root = r.CreateGameObject("Crate");
        root->AddComponent<Recorder>(journal);
        r.CreateGameObject("Lid", root)->AddComponent<Recorder>(journal);
        return root;
    });
    // The journal shows Crate_1.Awake although the builder named the root Crate, so the new name
    // is in place before the first lifecycle call.
    GameObject* first = rt.Instantiate("Crate", {5, 0, 0}, {}, nullptr, "Crate_1");
    GameObject* second = rt.Instantiate("Crate");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name(), "Crate_1");
    EXPECT_EQ(first->transform().position(), (Vec3{5, 0, 0}));
    // Lid was given no offset of its own, so its world position equals that of the root.
    EXPECT_EQ(first->FindChild("Lid")->transform().position(), (Vec3{5, 0, 0}));
    EXPECT_THAT(journal, ElementsAreArray({"Crate_1.Awake", "Crate_1.OnEnable", "Lid.Awake", "Lid.OnEnable",
                                           "Crate.Awake", "Crate.OnEnable", "Lid.Awake", "Lid.OnEnable"}));
    EXPECT_EQ(rt.Instantiate("Missing"), nullptr);
    EXPECT_TRUE(rt.log().Contains("unknown template Missing", LogLevel::Error));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// Throws on each Update, so each frame has a failure to get past.
class Faulty : public Component {
protected:
    void Update() override { throw std::runtime_error("bad content"); }
};

// The recorder shares the object with the throwing component. Two LateUpdate entries after two
// steps show that neither exception cut its frame short or switched the object off.
TEST(Lifecycle, AnExceptionInOneBehaviourIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> journal;
    Runtime rt;
    GameObject* o = rt.CreateGameObject("Broken");
    o->AddComponent<Faulty>();
    o->AddComponent<Recorder>(journal, true);
    rt.Step(0.01);
    rt.Step(0.01);
    EXPECT_TRUE(rt.log().Contains("exception in Update of Broken: bad content", LogLevel::Error));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Broken.LateUpdate"), 2);
}

}  // namespace
}  // namespace engine::test
