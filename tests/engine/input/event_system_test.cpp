/*
 * Feeds pointer input to an EventSystem and checks which object receives which events.
 * PointerDown, PointerMove, PointerUp and Tap only queue input, and the next frame delivers it, so
 * a test queues, calls Frame and then compares the strings a Recorder has collected. Raycast, by
 * contrast, answers at once. The fixture lays out squares on a canvas whose coordinates match
 * pointer positions, which lets hits be worked out from each square's centre and size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/pointer_handlers.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace engine::testing {
namespace {

/// Records every pointer event it gets, as "kind@x,y".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string> events;
    void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Add("begin", e); }
    void OnDrag(const PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Add("end", e); }

private:
    void Add(const char* kind, const PointerEventData& e) {
        // The casts drop fractions, so the tests use whole coordinates to get exact strings.
        events.push_back(std::string(kind) + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                         std::to_string(static_cast<int>(e.position.y)));
    }
};

class EventSystemTest : public ::testing::Test {
protected:
    EventSystemTest() : events(rt.AddService<EventSystem>(rt)) {
        canvas = rt.CreateGameObject("Canvas");
        auto* rect = canvas->AddComponent<UIRect>();
        // With the pivot in the corner, the canvas spans 0 to 1000 on both axes and a pointer
        // position can be used as a canvas position unchanged.
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({1000, 1000});
    }
    /// A square of side `size` centred at `centre` on the canvas.
    GameObject* Square(const char* name, Vec2 centre, float size, GameObject* parent = nullptr) {
        GameObject* o = rt.CreateGameObject(name, parent ? parent : canvas);
        auto* rect = o->AddComponent<UIRect>();
        rect->SetAnchors({0, 0}, {0, 0});
        // Under a parent, the centre becomes an offset from the parent's middle: {0, 0} puts the
        // square right at its centre.
        if (parent) rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetAnchoredPosition(centre);
        rect->SetSizeDelta({size, size});
        return o;
    }
    void Frame() { rt.Step(1.0 / 60); }

    // Must stay declared before events: members are initialised in declaration order, and the
    // constructor obtains that reference from the runtime.
    Runtime rt;
    EventSystem& events;
    GameObject* canvas = nullptr;
};

TEST_F(EventSystemTest, EventsWaitForTheNextFrameAndADragStaysWithItsObject) {
    // Covers 50 to 150 on both axes, so the later positions at x = 400 lie well outside it.
    auto* pad = Square("Pad", {100, 100}, 100)->AddComponent<Recorder>();
    events.PointerDown(0, {100, 100});
    EXPECT_TRUE(pad->events.empty());
    Frame();
    // Under the threshold the pointer only moves; past it the drag begins and follows it outside the pad.
    events.PointerMove(0, {105, 100});
    events.PointerMove(0, {400, 100});
    events.PointerUp(0, {400, 120});
    Frame();
    // The 5-unit move leaves no entry. The jump to 400 yields both begin and drag, the release
    // gives up before end, and no click follows a drag.
    EXPECT_EQ(pad->events,
              (std::vector<std::string>{"down@100,100", "begin@400,100", "drag@400,100", "up@400,120", "end@400,120"}));
}

TEST_F(EventSystemTest, ATapClicksTheTopmostTargetOrPressesItsButton) {
    auto* below = Square("Below", {100, 100}, 100)->AddComponent<Recorder>();
    // Created after Below and therefore on top, but it only spans 80 to 120. The tap at {70, 70}
    // misses it and lands on Below, which spans 50 to 150.
    auto* above = Square("Above", {100, 100}, 40)->AddComponent<Recorder>();
    GameObject* buttonObject = Square("Button", {300, 100}, 50);
    auto* button = buttonObject->AddComponent<UIButton>();
    // The button object has no picture of its own; the hit is on this child, and the press has to
    // find its way up to the UIButton.
    GameObject* label = Square("Label", {0, 0}, 20, buttonObject);
    label->AddComponent<UIImage>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    events.Tap({100, 100});
    events.Tap({70, 70});
    events.Tap({300, 100});  // on the button's picture: the button takes it
    events.Tap({600, 600});  // nothing there
    Frame();
    EXPECT_EQ(above->events, (std::vector<std::string>{"down@100,100", "up@100,100", "click@100,100"}));
    EXPECT_EQ(below->events, (std::vector<std::string>{"down@70,70", "up@70,70", "click@70,70"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);

    // Released elsewhere is no click; a group that lets the pointer through hides what is under it.
    events.PointerDown(0, {300, 100});
    // Press and release are at different places, so the click count below must stay at 1.
    events.PointerUp(0, {600, 600});
    // Above remains active and in front, yet the same tap that reached it earlier now goes to
    // Below.
    above->gameObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    events.Tap({100, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below->events.back(), "click@100,100");
}

TEST_F(EventSystemTest, ASwitchedOffPictureOrLabelLetsThePressThrough) {
    auto* below = Square("Below", {100, 100}, 100)->AddComponent<Recorder>();
    GameObject* cover = Square("Cover", {100, 100}, 200);
    auto* picture = cover->AddComponent<UIImage>();
    // Picture and label sit on the same object, so the cover can be hit through either of them.
    auto* label = cover->AddComponent<UIText>();
    events.Tap({100, 100});
    Frame();
    EXPECT_TRUE(below->events.empty()) << "a shown cover takes the press";
    // Exactly one of the two is enabled in each pass, which shows that either alone is enough to
    // block the press.
    for (bool pictureOn : {false, true}) {
        picture->SetEnabled(pictureOn);
        label->SetEnabled(!pictureOn);
        EXPECT_EQ(events.Raycast({100, 100}), cover) << pictureOn;
    }
    // The loop leaves the picture on, so both are switched off here; the cover itself stays active
    // and only its graphics are gone.
    picture->SetEnabled(false);
    label->SetEnabled(false);
    EXPECT_EQ(events.Raycast({100, 100}), &below->gameObject());
    events.Tap({100, 100});
    Frame();
    EXPECT_EQ(below->events.back(), "click@100,100");
}

TEST_F(EventSystemTest, HiddenOrDestroyedHoldersGetNoMoreEvents) {
    GameObject* object = Square("Pad", {100, 100}, 100);
    auto* pad = object->AddComponent<Recorder>();
    events.PointerDown(0, {100, 100});
    Frame();
    // The object is hidden while the pointer is held down on it.
    object->SetActive(false);
    events.PointerMove(0, {300, 100});
    events.PointerUp(0, {300, 100});
    Frame();
    // Neither the drag nor the release reaches the hidden pad, but the event system still has to
    // let go of the pointer, as the next check shows.
    EXPECT_EQ(pad->events, (std::vector<std::string>{"down@100,100"}));
    EXPECT_FALSE(events.IsPointerDown(0));

    object->SetActive(true);
    // A second pointer id, so this press does not depend on what the first one left behind.
    events.PointerDown(1, {100, 100});
    Frame();
    rt.Destroy(object);
    // Lets the destruction take effect before the release is queued, so that the release finds its
    // holder gone.
    Frame();
    events.PointerUp(1, {100, 100});
    Frame();  // nothing left to call: no crash, the pointer is released
    EXPECT_FALSE(events.IsPointerDown(1));
}

}  // namespace
}  // namespace engine::testing
