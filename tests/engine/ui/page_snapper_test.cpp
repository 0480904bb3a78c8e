/*
 * Checks the paged scroll view: its layout, snapping, arrows, drags and clean-up. The fixture
 * builds a view with page objects and records settled page numbers through the snapper's event.
 * Tests then trigger a move and step the runtime so the tween can run, because a snap takes
 * several frames unless it is asked to jump or no tween service exists. Scroll position grows
 * towards later pages, and the content object moves the opposite way along the horizontal axis.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

/// A 200 x 300 view with `pages` pages, arrows, and a record of every settle.
struct SnapperFixture : ::testing::Test {
    // Declared before the tween service, which is created from it.
    Runtime rt;
    Tweens& tweens = rt.AddService<Tweens>(rt);
    PageSnapper* snapper = nullptr;
    UIButton* previous = nullptr;
    UIButton* next = nullptr;
    std::vector<int> settled;

    // Builds the view and both arrows, then adds the pages. Call it once at the start of a test,
    // since the pointers above stay null until then.
    void Make(SnapAxis axis, int pages) {
        rt.Build([&] {
            GameObject* view = rt.CreateGameObject("View");
            view->AddComponent<UIRect>()->SetSizeDelta({200, 300});
            previous = rt.CreateGameObject("Previous")->AddComponent<UIButton>();
            next = rt.CreateGameObject("Next")->AddComponent<UIButton>();
            snapper = view->AddComponent<PageSnapper>();
            snapper->axis = axis;
            snapper->previousButton = previous;
            snapper->nextButton = next;
            return view;
        });
        // Listening starts before any page is added, so the first settle on page 0 is recorded as
        // well. Tests that care about later settles clear the list first.
        snapper->onPageSettled.AddListener([this](int page) { settled.push_back(page); });
        for (int i = 0; i < pages; ++i) {
            GameObject* page = rt.CreateGameObject("Page" + std::to_string(i));
            page->AddComponent<UIRect>();
            snapper->AddPage(page);
        }
        snapper->UpdateLayout();
    }
    Vec2 ContentAt() const { return snapper->content->GetComponent<UIRect>()->anchoredPosition(); }
    Vec2 PageAt(int i) const { return snapper->pages()[static_cast<std::size_t>(i)]->GetComponent<UIRect>()->anchoredPosition(); }
    // Advances n steps of 0.05 s; the six frames used below are 0.3 s, long enough for a snap to
    // end.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(0.05);
    }
};

TEST_F(SnapperFixture, LaysPagesOutAlongTheAxisAndRestsOnTheFirst) {
    Make(SnapAxis::Horizontal, 3);
    EXPECT_EQ(snapper->pageCount(), 3);
    // Pages are one view width apart, here 200.
    EXPECT_EQ(PageAt(1), (Vec2{200, 0}));
    EXPECT_EQ(PageAt(2), (Vec2{400, 0}));
    // Make creates pages without a parent, so adding them must move them under the content object.
    EXPECT_EQ(snapper->pages()[0]->parent(), snapper->content);
    EXPECT_EQ(snapper->currentPage(), 0);
    EXPECT_THAT(settled, ElementsAre(0));
}

TEST_F(SnapperFixture, SnapsWithATweenAndReportsOnlyWhenSettled) {
    Make(SnapAxis::Horizontal, 3);
    settled.clear();
    snapper->GoToPage(2);
    // The current page changes as soon as the move is asked for; the settle event waits for the
    // tween to end.
    EXPECT_EQ(snapper->currentPage(), 2);
    EXPECT_TRUE(snapper->isSnapping());
    rt.Step(0.1);
    EXPECT_GT(snapper->scrollPosition(), 0);
    EXPECT_LT(snapper->scrollPosition(), 400);
    EXPECT_TRUE(settled.empty());
    Frames(5);
    EXPECT_FALSE(snapper->isSnapping());
    EXPECT_EQ(snapper->scrollPosition(), 400);
    EXPECT_EQ(ContentAt(), (Vec2{-400, 0}));
    EXPECT_THAT(settled, ElementsAre(2));
}

TEST_F(SnapperFixture, ArrowsStepOnePageAndStopAtTheEnds) {
    Make(SnapAxis::Horizontal, 2);
    settled.clear();
    // Press still returns true, so the button stays usable at the end of the range.
    EXPECT_TRUE(previous->Press());  // already on the first page: no move, no settle
    Frames(6);
    EXPECT_TRUE(settled.empty());
    next->Press();
    Frames(6);
    // Already on the last page of two, so this press adds no second settle.
    next->Press();
    Frames(6);
    EXPECT_THAT(settled, ElementsAre(1));
    previous->Press();
    Frames(6);
    EXPECT_THAT(settled, ElementsAre(1, 0));
}

TEST_F(SnapperFixture, ADragSnapsToTheNearestPageOrFlicksToTheNext) {
    Make(SnapAxis::Horizontal, 3);
    struct Case {
        float delta;
        float velocity;
        int expected;
    };
    // From page 0: a short drag falls back, a long one reaches page 1, a quick short flick moves on too; dragging
    // past the first page stays on it.
    for (const Case c : {Case{-80, 0, 0}, Case{-120, 0, 1}, Case{-40, -900, 1}, Case{+150, +900, 0}}) {
        // Jumps without a tween, so each case starts at rest on page 0 whatever the last one left
        // behind.
        snapper->GoToPage(0, false);
        ASSERT_TRUE(snapper->BeginDrag());
        snapper->Drag(c.delta);
        // Checked during the drag: pulling by +150 on the first page must not scroll below 0.
        EXPECT_GE(snapper->scrollPosition(), 0);
        snapper->EndDrag(c.velocity);
        Frames(6);
        EXPECT_EQ(snapper->currentPage(), c.expected) << c.delta << " at " << c.velocity;
        EXPECT_EQ(snapper->scrollPosition(), 200.0f * static_cast<float>(c.expected));
    }
}

TEST_F(SnapperFixture, VerticalPagesRunDownwardAndADragUpShowsTheNext) {
    Make(SnapAxis::Vertical, 2);
    EXPECT_EQ(PageAt(1), (Vec2{0, -300}));  // the view's height
    snapper->BeginDrag();
    // 200 is more than half of the 300-unit page, so page 1 is nearest. Pages run down the
    // negative y axis, so here an upward drag is positive and the content rises.
    snapper->Drag(+200);
    snapper->EndDrag();
    Frames(6);
    EXPECT_EQ(snapper->currentPage(), 1);
    EXPECT_EQ(ContentAt(), (Vec2{0, 300}));
}

TEST_F(SnapperFixture, DisablingMidSnapFinishesTheSnap) {
    Make(SnapAxis::Horizontal, 3);
    settled.clear();
    snapper->GoToPage(1);
    rt.Step(0.05);
    snapper->gameObject().SetActive(false);
    // No step runs between disabling and these checks, so the snap has to finish inside the
    // SetActive call: position at the target and one settle reported.
    EXPECT_FALSE(snapper->isSnapping());
    EXPECT_EQ(snapper->scrollPosition(), 200);
    EXPECT_THAT(settled, ElementsAre(1));
    EXPECT_FALSE(snapper->BeginDrag());
}

TEST_F(SnapperFixture, ADestroyedPageLeavesTheLayoutAndTheCurrentPageStaysInRange) {
    Make(SnapAxis::Horizontal, 3);
    snapper->GoToPage(2, false);
    rt.Destroy(snapper->pages()[2]);
    // The destroyed object lives until a frame has run, so the layout is refreshed after this
    // step. Page 2 is then gone and the current page falls back to 1, at scroll position 200.
    rt.Step(0.05);
    snapper->UpdateLayout();
    EXPECT_EQ(snapper->pageCount(), 2);
    EXPECT_EQ(snapper->currentPage(), 1);
    EXPECT_EQ(snapper->scrollPosition(), 200);
}

TEST_F(SnapperFixture, WithoutTweensItJumps) {
    // A second runtime, separate from the fixture's, with no Tweens service added to it.
    Runtime bare;
    GameObject* view = bare.CreateGameObject("View");
    auto* s = view->AddComponent<PageSnapper>();
    // This view has no UIRect to take a size from, so the page length is given directly.
    s->pageLength = 50;
    for (int i = 0; i < 2; ++i) s->AddPage(bare.CreateGameObject("P"));
    s->UpdateLayout();
    s->GoToPage(1);
    EXPECT_FALSE(s->isSnapping());
    EXPECT_EQ(s->scrollPosition(), 50);
}

}  // namespace
}  // namespace engine::test
