#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "tests/engine/core/vec_near.h"

namespace engine {
namespace {

/// A root turned a quarter about y and doubled, a child one unit ahead of it, a grandchild one unit up.
class TransformTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = rt.CreateGameObject("Root");
        child = rt.CreateGameObject("Child", root);
        grandchild = rt.CreateGameObject("Grandchild", child);
        root->transform().SetLocalPosition({10, 0, 0});
        root->transform().SetLocalRotation(Quat::Euler({0, 90, 0}));
        root->transform().SetLocalScale({2, 2, 2});
        child->transform().SetLocalPosition({0, 0, 1});
        grandchild->transform().SetLocalPosition({0, 1, 0});
    }
    std::uint64_t Recomputes() const {
        return root->transform().worldRecomputeCount() + child->transform().worldRecomputeCount() +
               grandchild->transform().worldRecomputeCount();
    }

    Runtime rt;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
};

TEST_F(TransformTree, WorldPoseComposesThroughTheParents) {
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(grandchild->transform().position(), {12, 2, 0});
    ExpectNear(grandchild->transform().forward(), {1, 0, 0});
    ExpectNear(grandchild->transform().right(), {0, 0, -1});
    ExpectNear(grandchild->transform().up(), {0, 1, 0});
    ExpectNear(grandchild->transform().lossyScale(), {2, 2, 2});
    const Transform& t = child->transform();
    ExpectNear(t.TransformPoint({0, 0, 1}), {14, 0, 0});
    ExpectNear(t.InverseTransformPoint({14, 0, 0}), {0, 0, 1});
    ExpectNear(t.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(t.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(t.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(t.InverseTransformVector({2, 0, 0}), {0, 0, 1});
}

TEST_F(TransformTree, MovingAParentMovesTheSubtreeAndRecomputesEachTransformOnce) {
    ExpectNear(grandchild->transform().position(), {12, 2, 0});
    const std::uint64_t afterFirst = Recomputes();
    EXPECT_EQ(afterFirst, 3u);
    // Unchanged: queries are served from the cache.
    for (int i = 0; i < 5; ++i)
        grandchild->transform().position();
    child->transform().rotation();
    EXPECT_EQ(Recomputes(), afterFirst);

    root->transform().SetPosition({0, 5, 0});
    root->transform().SetRotation(Quat::Identity());
    ExpectNear(grandchild->transform().position(), {0, 7, 2});
    ExpectNear(child->transform().position(), {0, 5, 2});
    ExpectNear(grandchild->transform().forward(), {0, 0, 1});
    EXPECT_EQ(Recomputes(), afterFirst + 3);  // two moves, one recomputation along the chain
    grandchild->transform().position();
    EXPECT_EQ(Recomputes(), afterFirst + 3);

    // A leaf's own move leaves its parents' caches alone.
    grandchild->transform().SetLocalPosition({0, 2, 0});
    ExpectNear(grandchild->transform().position(), {0, 9, 2});
    EXPECT_EQ(grandchild->transform().worldRecomputeCount(), 3u);
    EXPECT_EQ(child->transform().worldRecomputeCount(), 2u);
}

/// A watcher keeps a pose version and learns of any later change to the pose, however it came about: a parent's
/// move, a second move while the pose is still stale, a new parent.
TEST_F(TransformTree, ThePoseVersionChangesWithEveryChangeAWatcherHasNotSeen) {
    Transform& leaf = grandchild->transform();
    const std::uint64_t seen = leaf.poseVersion();
    EXPECT_EQ(leaf.poseVersion(), seen);
    grandchild->transform().position();
    EXPECT_EQ(leaf.poseVersion(), seen) << "reading the pose is no change";

    root->transform().SetLocalPosition({0, 0, 0});
    const std::uint64_t afterParent = leaf.poseVersion();
    EXPECT_NE(afterParent, seen);
    // Two changes before anyone reads: the watcher that read after the first still sees the second.
    leaf.SetLocalPosition({0, 3, 0});
    const std::uint64_t afterFirst = leaf.poseVersion();
    EXPECT_NE(afterFirst, afterParent);
    child->transform().SetLocalPosition({0, 0, 2});
    leaf.SetLocalPosition({0, 4, 0});
    EXPECT_NE(leaf.poseVersion(), afterFirst);

    const std::uint64_t beforeReparent = leaf.poseVersion();
    grandchild->SetParent(root);
    EXPECT_NE(leaf.poseVersion(), beforeReparent);
    // A sibling's move is not this object's change.
    const std::uint64_t settled = leaf.poseVersion();
    child->transform().SetLocalPosition({0, 0, 5});
    EXPECT_EQ(leaf.poseVersion(), settled);
}

TEST_F(TransformTree, WorldSettersUnderATurnedScaledParent) {
    grandchild->transform().SetPosition({0, 0, 0});
    ExpectNear(grandchild->transform().position(), {0, 0, 0});
    ExpectNear(grandchild->transform().localPosition(), {0, 0, -6});  // 12 back along the doubled, turned child
    const Quat world = Quat::Euler({0, 30, 0});
    grandchild->transform().SetPositionAndRotation({1, 2, 3}, world);
    ExpectNear(grandchild->transform().position(), {1, 2, 3});
    ExpectNear(grandchild->transform().eulerAngles(), {0, 30, 0}, 1e-3f);
    ExpectNear(grandchild->transform().localEulerAngles(), {0, 300, 0}, 1e-3f);
    grandchild->transform().LookAt({1, 2, 10});
    ExpectNear(grandchild->transform().forward(), {0, 0, 1});
}

TEST_F(TransformTree, ReparentingKeepsOrDropsTheWorldPoseAndRefreshesTheSubtree) {
    GameObject* other = rt.CreateGameObject("Other");
    other->transform().SetLocalPosition({0, 0, -3});
    ExpectNear(grandchild->transform().position(), {12, 2, 0});
    ASSERT_TRUE(child->SetParent(other, true));
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(grandchild->transform().position(), {12, 2, 0});
    // The new parent's moves reach the whole subtree.
    other->transform().SetLocalPosition({0, 0, 0});
    ExpectNear(child->transform().position(), {12, 0, 3});
    ExpectNear(grandchild->transform().position(), {12, 2, 3});
    // Without keeping the world pose the local values stay and the old parent no longer counts.
    ASSERT_TRUE(child->SetParent(nullptr, false));
    other->transform().SetLocalPosition({5, 5, 5});
    ExpectNear(child->transform().position(), {12, 0, 3});
    ExpectNear(grandchild->transform().position(), {12, 2, 3});
}

TEST_F(TransformTree, AFlatScaleGivesFiniteInverses) {
    root->transform().SetLocalScale({2, 0, 2});
    const Vec3 local = child->transform().InverseTransformPoint({12, 7, 0});
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    EXPECT_NEAR(local.y, 0, 1e-6);
    grandchild->transform().SetPosition({12, 0, 0});
    EXPECT_TRUE(std::isfinite(grandchild->transform().localPosition().y));
}

}  // namespace
}  // namespace engine
