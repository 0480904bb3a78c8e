/*
 * Checks the on-screen stick, the input relay and the swipe panel on a bare runtime with a 1280 x
 * 720 canvas. A touch on the stick becomes a direction that is posted raw; the relay sends it on
 * as the axis notification frame after frame, and turns button names into notifications of its
 * own. The swipe panel posts nothing here but serves as the source of the virtual axes. The
 * fixture records directions and button senders in posting order, and a test that needs touches
 * adds the event system itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/input/input_manager_behaviour.h"
#include "game/input/virtual_joystick.h"
#include "game/input/virtual_swipe_panel.h"

namespace vexor::testing {
namespace {

class OnScreenControls : public ::testing::Test {
protected:
    void SetUp() override {
        // The notification centre is one shared instance, so observers left by an earlier test
        // would otherwise still be called.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        auto& bus = DvNotificationCenter::instance();
        bus.AddObserver(DvHandler::Of<&OnScreenControls::OnRaw>(this), DvMessageCenter::VB_JOYSTICK_RAW);
        bus.AddObserver(DvHandler::Of<&OnScreenControls::OnAxis>(this), DvMessageCenter::VB_INPUT_MNGR_RAW_AXIS);
        for (const DvName& name : {DvMessageCenter::VB_INPUT_MNGR_BUTTON_01, DvMessageCenter::VB_INPUT_MNGR_BUTTON_04})
            bus.AddObserver(DvHandler::Of<&OnScreenControls::OnButton>(this), name);
        canvas = rt.CreateGameObject("Canvas");
        auto* rect = canvas->AddComponent<engine::UIRect>();
        // With the pivot in the lower-left corner the canvas starts at the origin, so its units
        // are the same as the pointer coordinates used in the tests.
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({1280, 720});
    }
    void TearDown() override {
        // The centre outlives the fixture but holds pointers to it and to the runtime's log; both
        // must go before the fixture is destroyed.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    void OnRaw(DvSender, const DvPayload& e) { raw.push_back(*e.TryGet<engine::Vec2>()); }
    void OnAxis(DvSender, const DvPayload& e) { axis.push_back(*e.TryGet<engine::Vec2>()); }
    void OnButton(DvSender sender, const DvPayload&) { buttons.push_back(sender); }

    /// A 200 x 200 stick area with its lower-left corner at (100, 100), with the given pivot.
    VirtualJoystick* Stick(engine::Vec2 pivot) {
        engine::GameObject* area = rt.CreateGameObject("Stick", canvas);
        auto* rect = area->AddComponent<engine::UIRect>();
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot(pivot);
        rect->SetSizeDelta({200, 200});
        // The anchored position places the pivot, so the pivot's share of the size is added. A
        // pivot of 0.5 gives 200 and a pivot of 0 gives 100, and in both cases the area spans 100
        // to 300.
        rect->SetAnchoredPosition({100 + 200 * pivot.x, 100 + 200 * pivot.y});
        area->AddComponent<engine::UIImage>();
        engine::GameObject* knob = rt.CreateGameObject("Knob", area);
        auto* knobRect = knob->AddComponent<engine::UIRect>();
        knobRect->SetSizeDelta({40, 40});
        knob->AddComponent<engine::UIImage>();
        auto* stick = area->AddComponent<VirtualJoystick>();
        stick->joystick = knobRect;
        return stick;
    }
    void Frame() { rt.Step(1.0 / 60); }

    engine::Runtime rt;
    engine::GameObject* canvas = nullptr;
    std::vector<engine::Vec2> raw, axis;
    std::vector<DvSender> buttons;
};

TEST_F(OnScreenControls, StickDirectionIsClampedBeforeItIsDoubled) {
    // The offset from the centre is divided by the full size of 200, cut to length 1, then
    // doubled. A touch at (300, 300) gives (0.5, 0.5), which is shorter than 1, and so (1, 1).
    // Doubling first would cut it to about (0.71, 0.71). A touch at (600, 200) gives 2, is cut to
    // 1 and ends as 2.
    struct Case {
        engine::Vec2 pivot;
        engine::Vec2 touch;
        engine::Vec2 expected;
    };
    // Centre (200, 200); half the area is 100 units.
    const Case cases[] = {
        {{0.5f, 0.5f}, {200, 200}, {0, 0}}, {{0.5f, 0.5f}, {250, 200}, {0.5f, 0}},
        {{0.5f, 0.5f}, {300, 300}, {1, 1}}, {{0, 0}, {300, 300}, {1, 1}},
        {{0, 0}, {150, 200}, {-0.5f, 0}},   {{0.5f, 0.5f}, {600, 200}, {2, 0}},  // far outside: length 2
        {{0, 0}, {200, 1200}, {0, 2}},
    };
    for (const Case& c : cases) {
        VirtualJoystick* stick = Stick(c.pivot);
        const engine::Vec2 d = stick->DirectionAt(c.touch);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5) << c.touch.x << "," << c.touch.y << " pivot " << c.pivot.x;
        EXPECT_NEAR(d.y, c.expected.y, 1e-5) << c.touch.x << "," << c.touch.y << " pivot " << c.pivot.x;
        // Removed at once, so that the next case's stick does not lie over this one.
        rt.DestroyImmediate(&stick->gameObject());
    }
    // A diagonal far outside keeps its direction at length 2.
    VirtualJoystick* stick = Stick({0.5f, 0.5f});
    const engine::Vec2 d = stick->DirectionAt({1200, 1200});
    EXPECT_NEAR(d.Length(), 2, 1e-5);
    EXPECT_NEAR(d.x, d.y, 1e-5);
}

TEST_F(OnScreenControls, RelayKeepsTheDirectionWhileHeldAndPostsZeroTheFrameAfterRelease) {
    auto& events = rt.AddService<engine::EventSystem>(rt);
    VirtualJoystick* stick = Stick({0.5f, 0.5f});
    rt.CreateGameObject("Relay")->AddComponent<InputManagerBehaviour>();
    Frame();
    // The relay posts in its first frame even though nothing has been touched.
    ASSERT_EQ(axis.size(), 1u);
    EXPECT_EQ(axis.back(), (engine::Vec2{0, 0}));

    events.PointerDown(0, {300, 300});
    Frame();
    EXPECT_EQ(raw.back(), (engine::Vec2{1, 1}));
    const auto* knob = stick->joystick;
    // The knob moves 50 units for each unit of direction, so at the longest direction, 2, it stops
    // 100 units out, at the edge of the area.
    EXPECT_EQ(knob->anchoredPosition(), (engine::Vec2{50, 50}));
    Frame();  // the thumb rests: the relay keeps sending
    EXPECT_EQ(axis.back(), (engine::Vec2{1, 1}));

    events.PointerMove(0, {600, 200});  // dragged out of the area
    Frame();
    EXPECT_EQ(raw.back(), (engine::Vec2{2, 0}));
    EXPECT_EQ(axis.back(), (engine::Vec2{2, 0}));
    EXPECT_EQ(knob->anchoredPosition(), (engine::Vec2{100, 0}));

    events.PointerUp(0, {600, 200});
    Frame();
    EXPECT_EQ(raw.back(), (engine::Vec2{0, 0}));
    // The relay repeats the last direction it was given, so without the stick's zero on release
    // the movement would go on.
    EXPECT_EQ(axis.back(), (engine::Vec2{0, 0}));
    EXPECT_EQ(knob->anchoredPosition(), (engine::Vec2{0, 0}));
}

TEST_F(OnScreenControls, RelayTurnsButtonNamesIntoItsOwnNotifications) {
    auto* relay = rt.CreateGameObject("Relay")->AddComponent<InputManagerBehaviour>();
    auto& bus = DvNotificationCenter::instance();
    bus.PostNotification(DvMessageCenter::VB_SEND_ID, this, DvPayload("BUTTON_01"));
    bus.PostNotification(DvMessageCenter::VB_SEND_ID, this, DvPayload("BUTTON_04"));
    bus.PostNotification(DvMessageCenter::VB_SEND_ID, this, DvPayload(std::int32_t{1}));  // not a name
    // The sender is the relay and not the test that posted the name. No frame is stepped in
    // between, so the relay answers within the post itself.
    EXPECT_EQ(buttons, (std::vector<DvSender>{relay, relay}));
    EXPECT_TRUE(rt.log().Contains("VB_SEND_ID without a button name", engine::LogLevel::Warning));

    relay->gameObject().SetActive(false);
    bus.PostNotification(DvMessageCenter::VB_SEND_ID, this, DvPayload("BUTTON_01"));
    // Still 2: an inactive relay no longer answers.
    EXPECT_EQ(buttons.size(), 2u);
}

TEST_F(OnScreenControls, SwipeTurnsTheCameraAtAFixedRateWhateverTheSpeed) {
    auto& events = rt.AddService<engine::EventSystem>(rt);
    auto& axes = rt.AddService<engine::VirtualAxes>();
    engine::GameObject* area = rt.CreateGameObject("Swipe", canvas);
    auto* rect = area->AddComponent<engine::UIRect>();
    // Anchored to opposite corners with no extra size, the panel fills the canvas and each touch
    // below lands on it.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* swipe = area->AddComponent<VirtualSwipePanel>();
    Frame();
    // By the end of its first frame the panel has made itself the source of the axes.
    ASSERT_EQ(axes.source(), swipe);

    struct Case {
        float to;
        float expected;
    };
    // Only the side counts, not the distance: 260 and 630 units to the right both give 0.3, and
    // 340 to the left gives -0.3.
    for (const Case c : {Case{300, -0.3f}, Case{900, 0.3f}, Case{1270, 0.3f}}) {
        events.PointerDown(0, {640, 360});
        events.PointerMove(0, {c.to, 360});
        Frame();
        EXPECT_FLOAT_EQ(axes.GetAxis("Horizontal"), c.expected) << c.to;
        EXPECT_EQ(axes.GetAxis("Vertical"), 0);
        events.PointerUp(0, {c.to, 360});
        Frame();
        EXPECT_EQ(axes.GetAxis("Horizontal"), 0);
    }
    EXPECT_EQ(axes.GetAxis("Mouse X"), 0);
    // The text has to match the logged message letter for letter, its spelling included.
    EXPECT_TRUE(rt.log().Contains("Input <Mouse X> not recognyzed."));

    rt.DestroyImmediate(area);
    // The axes must drop the panel when it is destroyed, or they would be left pointing at a dead
    // object.
    EXPECT_EQ(axes.source(), nullptr);
}

}  // namespace
}  // namespace vexor::testing
