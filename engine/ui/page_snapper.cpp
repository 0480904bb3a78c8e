/*
 * Scrolls a row or column of pages by moving their common content object, with position_ as the
 * distance scrolled from page 0. Arrow presses, GoToPage and EndDrag all lead to SnapTo, which
 * sets the current page at once and then jumps or starts a tween that feeds SetPosition. Settle
 * reports the page when the view comes to rest. A running tween is stopped before a drag, a new
 * snap or a layout moves the content, so two movements never compete.
 */
#include "engine/ui/page_snapper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

/// Moves an object along the axis: in its rect when it has one (UI layout reads rects), else in its transform.
void PlaceAlong(GameObject& object, SnapAxis axis, float offset) {
    // The coordinate across the axis becomes 0; in the transform case z is kept.
    const Vec2 along = axis == SnapAxis::Horizontal ? Vec2{offset, 0} : Vec2{0, offset};
    if (auto* rect = object.GetComponent<UIRect>()) {
        rect->SetAnchoredPosition(along);
        return;
    }
    object.transform().SetLocalPosition({along.x, along.y, object.transform().localPosition().z});
}

}  // namespace

void PageSnapper::Awake() {
    if (!content) {
        content = runtime().CreateGameObject("Content", &gameObject());
        content->AddComponent<UIRect>();
    }
    if (previousButton) {
        // The listener captures this, so its id is kept for OnDestroy to unbind it.
        previousListener_ = previousButton->onClick.AddListener([this] { PreviousPage(); });
        previousRef_ = previousButton->gameObject().Ref();
    }
    if (nextButton) {
        nextListener_ = nextButton->onClick.AddListener([this] { NextPage(); });
        nextRef_ = nextButton->gameObject().Ref();
    }
}

void PageSnapper::OnDisable() {
    dragging_ = false;
    if (snapping_) {
        StopSnap();
        // SnapTo has already set currentPage_ to its target, so this jump ends where the tween was
        // heading.
        SetPosition(static_cast<float>(currentPage_) * PageLength());
        Settle();
    }
}

void PageSnapper::OnDestroy() {
    // The arrows may have gone before the snapper: only a live object's button is still there to unbind.
    if (auto arrow = previousRef_.lock(); arrow && !arrow->IsDestroyed()) previousButton->onClick.RemoveListener(previousListener_);
    if (auto arrow = nextRef_.lock(); arrow && !arrow->IsDestroyed()) nextButton->onClick.RemoveListener(nextListener_);
}

void PageSnapper::AddPage(GameObject* page) {
    if (!page || page->IsDestroyed() || !content) return;
    for (const auto& existing : pages_)
        if (existing.lock().get() == page) return;
    page->SetParent(content, false);
    pages_.push_back(page->Ref());
}

std::vector<GameObject*> PageSnapper::pages() const {
    std::vector<GameObject*> live;
    for (const auto& weak : pages_)
        if (auto page = weak.lock(); page && !page->IsDestroyed()) live.push_back(page.get());
    return live;
}

int PageSnapper::pageCount() const {
    return static_cast<int>(pages().size());
}

float PageSnapper::PageLength() const {
    if (pageLength > 0) return pageLength;
    if (const auto* rect = gameObject().GetComponent<UIRect>()) {
        const Vec2 size = rect->Size();
        const float length = axis == SnapAxis::Horizontal ? size.x : size.y;
        if (length > 0) return length;
    }
    // The result is above 0 on each path, which EndDrag needs because it divides by it.
    return 1;
}

float PageSnapper::MaxPosition() const {
    // Three pages of length 400 give 800; max keeps an empty list from giving a negative limit.
    return static_cast<float>(std::max(0, pageCount() - 1)) * PageLength();
}

void PageSnapper::UpdateLayout() {
    std::erase_if(pages_, [](const std::weak_ptr<GameObject>& weak) {
        auto page = weak.lock();
        return !page || page->IsDestroyed();
    });
    const float length = PageLength();
    const std::vector<GameObject*> live = pages();
    for (std::size_t i = 0; i < live.size(); ++i) {
        const float offset = static_cast<float>(i) * length;
        // With length 400, page 2 sits at x = 800, or at y = -800 because y points up while
        // vertical pages run down.
        PlaceAlong(*live[i], axis, axis == SnapAxis::Horizontal ? offset : -offset);
    }
    // A running tween was aimed using the earlier length and page list, so it is dropped before
    // the content is placed.
    StopSnap();
    dragging_ = false;
    if (live.empty()) {
        currentPage_ = 0;
        SetPosition(0);
        return;
    }
    currentPage_ = std::clamp(currentPage_, 0, static_cast<int>(live.size()) - 1);
    SetPosition(static_cast<float>(currentPage_) * length);
    Settle();
}

void PageSnapper::GoToPage(int page, bool animate) {
    const int count = pageCount();
    if (count == 0) return;
    dragging_ = false;
    SnapTo(std::clamp(page, 0, count - 1), animate);
}

void PageSnapper::NextPage() {
    // Without this test GoToPage would clamp a press on the last page to that same page and
    // onPageSettled would run again.
    if (currentPage_ + 1 < pageCount()) GoToPage(currentPage_ + 1);
}

void PageSnapper::PreviousPage() {
    if (currentPage_ > 0) GoToPage(currentPage_ - 1);
}

bool PageSnapper::BeginDrag() {
    if (!isActiveAndEnabled() || pageCount() == 0) return false;
    StopSnap();
    dragging_ = true;
    dragStartPage_ = currentPage_;
    return true;
}

bool PageSnapper::Drag(float delta) {
    if (!dragging_ || !isActiveAndEnabled() || std::isnan(delta)) return false;
    // Dragging the pages right (or down) brings the earlier ones into view: the scroll position goes back.
    const float step = axis == SnapAxis::Horizontal ? -delta : delta;
    SetPosition(std::clamp(position_ + step, 0.0f, MaxPosition()));
    return true;
}

bool PageSnapper::EndDrag(float velocity) {
    if (!dragging_ || !isActiveAndEnabled()) return false;
    dragging_ = false;
    const int count = pageCount();
    if (count == 0) return false;
    // With length 400, position 650 is 1.625 pages and rounds to page 2.
    int target = std::clamp(static_cast<int>(std::lround(position_ / PageLength())), 0, count - 1);
    // The flick counts only if the drag alone would return to its starting page; otherwise it
    // would add a further page to the one already reached.
    if (!std::isnan(velocity) && std::fabs(velocity) >= flickSpeed && target == dragStartPage_) {
        const bool forward = axis == SnapAxis::Horizontal ? velocity < 0 : velocity > 0;
        target = std::clamp(target + (forward ? 1 : -1), 0, count - 1);
    }
    SnapTo(target, true);
    return true;
}

void PageSnapper::SnapTo(int page, bool animate) {
    StopSnap();
    // Set before the tween runs, so later calls count from the target: two quick NextPage calls on
    // page 0 lead to page 2, if there is one.
    currentPage_ = page;
    const float target = static_cast<float>(page) * PageLength();
    Tweens* tweens = runtime().FindService<Tweens>();
    // These cases settle inside the call, so onPageSettled listeners run before GoToPage or
    // EndDrag returns.
    if (!animate || !tweens || snapDuration <= 0 || position_ == target || !gameObject().activeInHierarchy()) {
        SetPosition(target);
        Settle();
        return;
    }
    TweenOptions options;
    options.ease = snapEase;
    options.owner = &gameObject();
    options.onComplete = [this] {
        snapping_ = false;
        Settle();
    };
    snapping_ = true;
    snap_ = tweens->Tween<float>(position_, target, snapDuration, [this](float p) { SetPosition(p); },
                                 std::move(options));
    // An empty handle is treated as a tween that never started, and the snap finishes as a jump.
    if (!snap_) {
        snapping_ = false;
        SetPosition(target);
        Settle();
    }
}

// Cancels without settling; each caller then settles, places the content or begins a new movement
// itself.
void PageSnapper::StopSnap() {
    if (snapping_)
        if (Tweens* tweens = runtime().FindService<Tweens>()) tweens->Cancel(snap_);
    snapping_ = false;
    snap_ = {};
}

void PageSnapper::Settle() {
    onPageSettled.Invoke(currentPage_);
}

void PageSnapper::SetPosition(float position) {
    // Stored even when the content is gone, so scrollPosition() stays up to date.
    position_ = position;
    if (!content || content->IsDestroyed()) return;
    // The content moves against the scroll: at position 400 horizontal content sits at x = -400,
    // which brings the page at 400 to 0.
    PlaceAlong(*content, axis, axis == SnapAxis::Horizontal ? -position_ : position_);
}

}  // namespace engine
