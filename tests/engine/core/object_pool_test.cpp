/*
 * Checks that a pool hands out copies of a template, takes them back and resets them before they
 * are used again. The fixture registers an Enemy template and sets up a pool for it, and each test
 * calls Fill itself, so it can change the pool's settings first. A component on an inactive child
 * writes its pool calls and OnEnable to a journal, which shows whether the reset comes before
 * activation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

/// A pooled enemy's state: hit points spent while in use, a reset that restores them, and what `OnEnable` saw.
class Health : public Component, public IPoolable {
public:
    int hp = 3;
    std::vector<std::string>* journal = nullptr;
    // Starts at -1, a value the tests never assign to hp, so it also tells whether OnEnable ran at
    // all.
    int hpSeenOnEnable = -1;

    void OnTakenFromPool() override {
        hp = 3;
        journal->push_back("taken");
    }
    void OnReturnedToPool() override { journal->push_back("returned"); }

protected:
    void OnEnable() override {
        // Keeps the value as it was at activation: a reset that came later would leave the spent 0
        // here.
        hpSeenOnEnable = hp;
        journal->push_back("enable");
    }
};

class Pools : public ::testing::Test {
protected:
    void SetUp() override {
        rt.RegisterTemplate("Enemy", [this](Runtime& r) {
            GameObject* root = r.CreateGameObject("Enemy");
            GameObject* body = r.CreateGameObject("Body", root);
            body->SetActive(false);  // an inactive part is reset too
            body->AddComponent<Health>()->journal = &journal;
            return root;
        });
        holder = rt.CreateGameObject("Pools");
        pool = holder->AddComponent<ObjectPool>();
        pool->templateName = "Enemy";
        pool->defaultCount = 2;
    }
    // Passing true includes inactive objects in the search. It is needed because the Body part
    // starts switched off.
    static Health* HealthOf(GameObject* o) { return o->GetComponentInChildren<Health>(true); }

    Runtime rt;
    std::vector<std::string> journal;
    GameObject* holder = nullptr;
    ObjectPool* pool = nullptr;
};

TEST_F(Pools, AReusedCopyIsResetBeforeItComesBack) {
    pool->Fill(holder);
    EXPECT_EQ(pool->IdleCount(), 2);
    int takes = 0;
    pool->onTake = [&](GameObject& o) {
        ++takes;
        // The hook runs while the copy is still switched off, so it can prepare the copy before
        // OnEnable.
        EXPECT_FALSE(o.activeSelf());
    };
    GameObject* enemy = pool->Get({1, 2, 3}, Quat::Euler({0, 90, 0}));
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->activeSelf());
    EXPECT_EQ(enemy->transform().position(), (Vec3{1, 2, 3}));
    HealthOf(enemy)->hp = 0;  // spent in play
    journal.clear();
    ASSERT_TRUE(pool->Return(enemy));
    EXPECT_FALSE(enemy->activeSelf());
    EXPECT_EQ(pool->IdleCount(), 2);

    // The most recently returned copy comes back first, reset.
    HealthOf(enemy)->gameObject().SetActive(true);
    // Body is now active itself, but its returned root is not. The next Get therefore activates
    // Health along with the root, which is what makes the enable entry below possible.
    journal.clear();
    GameObject* again = pool->Get({5, 0, 0});
    EXPECT_EQ(again, enemy);
    EXPECT_EQ(HealthOf(again)->hp, 3);
    EXPECT_EQ(HealthOf(again)->hpSeenOnEnable, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"taken", "enable"}));
    // The hook ran once for each Get, for a fresh copy and a reused one alike.
    EXPECT_EQ(takes, 2);
    EXPECT_EQ(again->transform().position(), (Vec3{5, 0, 0}));
}

TEST_F(Pools, GrowsWhenEmptyAndRefusesStrangers) {
    pool->defaultCount = 1;
    pool->Fill(holder);
    GameObject* a = pool->Get();
    // The single prepared copy is already out, so this call has to build a second one. It is
    // placed under the holder given to Fill.
    GameObject* b = pool->Get();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(b->parent(), holder);
    // The holder is no copy from this pool, so it is refused just like null.
    EXPECT_FALSE(pool->Return(holder));
    EXPECT_FALSE(pool->Return(nullptr));
    ASSERT_TRUE(pool->Return(a));
    journal.clear();
    EXPECT_TRUE(pool->Return(a));  // twice: still one idle copy, no second reset
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(pool->IdleCount(), 1);
}

TEST_F(Pools, CopiesDestroyedElsewhereAreForgottenAndClearDestroysTheRest) {
    pool->Fill(holder);
    GameObject* a = pool->Get();
    rt.Destroy(a);
    rt.Step(0.016);
    // Two copies were made and one was destroyed while in use, which leaves one, still idle.
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(pool->IdleCount(), 1);
    EXPECT_FALSE(pool->Return(a));
    pool->Clear();
    rt.Step(0.016);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_TRUE(holder->children().empty());
}

TEST_F(Pools, AnUnknownTemplateIsLoggedAndGivesNothing) {
    // No template of this name is registered, so neither Fill nor Get can build a copy.
    pool->templateName = "Nothing";
    pool->Fill(holder);
    EXPECT_EQ(pool->Get(), nullptr);
    EXPECT_TRUE(rt.log().Contains("built nothing", LogLevel::Error));
}

}  // namespace
}  // namespace engine
