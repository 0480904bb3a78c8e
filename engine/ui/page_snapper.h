#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/easing.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_event.h"

namespace engine {

class GameObject;
class UIButton;

/// Which way a page snapper's pages run.
enum class SnapAxis {
    Horizontal,  ///< page n sits n page lengths to the right of page 0
    Vertical,    ///< page n sits n page lengths below page 0
};

/// A scroll view that comes to rest on whole pages.
///
/// Pages are objects added under `content`, in order. `UpdateLayout` places page n at n page lengths along the
/// axis (in its `UIRect` when it has one, else in its local position) and scrolls `content` so that the current
/// page fills the view: the content's offset along the axis is the scroll position, `currentPage()` page lengths.
/// The page length is `pageLength` when above 0, else the view's own `UIRect` size along the axis.
///
/// Moving between pages:
/// - `GoToPage`, `NextPage`, `PreviousPage` (and presses of `previousButton` / `nextButton`, bound when the
///   snapper wakes) snap to a page: the scroll position tweens there over `snapDuration` seconds of game time with
///   `snapEase`, through the runtime's `Tweens` service (without that service, or with a duration of 0, it jumps).
/// - A player's drag (`BeginDrag`, `Drag`, `EndDrag`) moves the content freely within the first and last page; on
///   release it snaps to the nearest page, or, after a flick of at least `flickSpeed` units per second that would
///   leave it on the page it started from, to the neighbour in the flick's direction.
///
/// `currentPage()` is the page the view rests on or is snapping to. `onPageSettled` runs with that page each time
/// the view comes to rest: at the end of a snap, at once for a snap to where the view already is, and after each
/// `UpdateLayout` that leaves at least one page. Disabling the snapper in the middle of a snap finishes it at once
/// (settled included), so it never stays between pages.
class PageSnapper : public Component {
public:
    // Configured.
    SnapAxis axis = SnapAxis::Horizontal;
    /// Parent of the pages; when null on waking, a child "Content" (with a `UIRect`) is made for them.
    GameObject* content = nullptr;
    float pageLength = 0;
    float snapDuration = 0.25f;
    Ease snapEase = Ease::OutSine;
    float flickSpeed = 600;
    /// Arrow buttons, bound when the snapper wakes.
    UIButton* previousButton = nullptr;
    UIButton* nextButton = nullptr;

    UIEvent<int> onPageSettled;

    /// Puts `page` under `content` as the last page (its local pose kept); a page already there is left as it is.
    /// Call `UpdateLayout` once the pages are in.
    void AddPage(GameObject* page);
    /// The live pages, in order (a destroyed page leaves the list; call `UpdateLayout` to close the gap).
    std::vector<GameObject*> pages() const;
    int pageCount() const;
    /// Places the pages and rests on the current page (kept within the pages), without a tween.
    void UpdateLayout();

    int currentPage() const { return currentPage_; }
    /// The scroll position along the axis: 0 on page 0, one page length more for each page.
    float scrollPosition() const { return position_; }
    bool isSnapping() const { return snapping_; }
    bool isDragging() const { return dragging_; }
    /// The page length in use.
    float PageLength() const;

    /// Snaps to `page`, kept within the pages; nothing without pages. `animate` false jumps.
    void GoToPage(int page, bool animate = true);
    void NextPage();
    void PreviousPage();

    /// A player's drag; refused (false) while the snapper is not active and enabled or has no pages. A drag
    /// stops a snap in progress. `delta` is the pointer's movement along the axis in screen units (x to the right,
    /// y up); `velocity` its speed at release in units per second, with the same sign convention.
    bool BeginDrag();
    bool Drag(float delta);
    bool EndDrag(float velocity = 0);

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetPosition(float position);
    void SnapTo(int page, bool animate);
    void Settle();
    void StopSnap();
    float MaxPosition() const;

    std::vector<std::weak_ptr<GameObject>> pages_;
    int currentPage_ = 0;
    float position_ = 0;
    TweenHandle snap_;
    bool snapping_ = false;
    bool dragging_ = false;
    int dragStartPage_ = 0;
    int previousListener_ = 0;
    int nextListener_ = 0;
    std::weak_ptr<GameObject> previousRef_;
    std::weak_ptr<GameObject> nextRef_;
};

}  // namespace engine
