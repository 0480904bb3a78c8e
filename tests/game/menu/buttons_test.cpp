/*
 * Checks that pressing and charging buttons post the right messages, using the notification bus
 * both to send requests and to record the answers. Listen ties a bus name to a numbered slot, and
 * each delivery lands in one shared list, in order of arrival. Buttons are configured before the
 * first frame, because they bind to their UI button when the scene starts. The charging tests then
 * count frames and requests exactly, since a gauge takes one step per frame or per request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_slider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/menu/charged_button_behaviour.h"
#include "game/menu/ui_button_behaviour.h"
#include "game/menu/virtual_button_behaviour.h"
#include "tests/game/menu/bus_fixture.h"

namespace vexor::testing {
namespace {

/// What one observer heard: the notification's name (told apart by handler), the payload, the sender.
struct Heard {
    std::string name;
    DvPayload payload;
    DvSender sender;
};

class ButtonsTest : public BusFixture {
protected:
    /// Records every post of `name` into `heard`.
    template <int Slot>
    void Listen(DvName name) {
        // A handler receives the sender and payload but not the name, so each slot gets its own
        // instantiation of On and looks its name up here. Slots run from 0 to 3, and reusing one
        // changes the name given to later deliveries.
        names[Slot] = name.Text();
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&ButtonsTest::On<Slot>>(this), name);
    }
    template <int Slot>
    void On(DvSender sender, const DvPayload& e) {
        heard.push_back({names[Slot], e, sender});
    }
    // A finish message without an integer id shows up as -1, so it cannot pass for gauge 0.
    std::vector<int> FinishedIds() const {
        std::vector<int> ids;
        for (const Heard& h : heard)
            if (h.name == DvMessageCenter::UIBUTTON_CHARGE_FINISHED.Text()) ids.push_back(h.payload.ValueOr(-1));
        return ids;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    template <class T>
    T* Button(const char* name) {
        // The UI button is added before the behaviour under test, which binds to it at the first
        // frame.
        engine::GameObject* o = rt.CreateGameObject(name);
        o->AddComponent<engine::UIButton>();
        return o->AddComponent<T>();
    }
    void Post(DvName name, DvPayload e = {}) { DvNotificationCenter::instance().PostNotification(name, this, e); }

    std::string names[4];
    std::vector<Heard> heard;
};

TEST_F(ButtonsTest, MenuButtonPostsTheNameOfItsKindWithItsParameter) {
    struct Case {
        UIButtonID id;
        int parameter;
        DvName expected;
    };
    // Most kinds post their own name behind a common prefix. INFOWINDOW_BUTTON is the exception
    // and posts the RESPONSE name, while NONE still posts a name like the others.
    const Case cases[] = {
        {UIButtonID::MAINMENU_CHPANEL, 5, DvMessageCenter::UIBUTTON_MAINMENU_CHPANEL},
        {UIButtonID::INFOWINDOW_BUTTON, 1, DvMessageCenter::UIBUTTON_INFOWINDOW_RESPONSE},
        {UIButtonID::BACK_BUTTON, 0, DvMessageCenter::UIBUTTON_BACK_BUTTON},
        {UIButtonID::SETTING_SFX_VALUE, -3, DvMessageCenter::UIBUTTON_SETTING_SFX_VALUE},
        {UIButtonID::PAUSE_BUTTON, 2, DvMessageCenter::UIBUTTON_PAUSE_BUTTON},
        {UIButtonID::MINI_MAP, 7, DvMessageCenter::UIBUTTON_MINI_MAP},
        {UIButtonID::NONE, 4, DvName("UIBUTTON_NONE")},
    };
    for (const Case& c : cases) {
        heard.clear();
        DvNotificationCenter::instance().Reset();
        Listen<0>(c.expected);
        auto* b = Button<UIButtonBehaviour>("Button");
        b->buttonID = c.id;
        b->parameter = c.parameter;
        engine::UIQuery::Press(rt, "Button");
        EXPECT_TRUE(heard.empty()) << "bound only when the scene starts";
        Frames(1);
        ASSERT_TRUE(b->gameObject().GetComponent<engine::UIButton>()->Press());
        ASSERT_EQ(heard.size(), 1u) << c.expected;
        EXPECT_EQ(heard[0].payload.ValueOr(-99), c.parameter) << c.expected;
        EXPECT_EQ(heard[0].sender, b);
        // Removed at once, because the next round creates another object called Button and presses
        // it by that name.
        rt.DestroyImmediate(&b->gameObject());
    }
    // No kind-built name for the window answer.
    EXPECT_TRUE(DvName::Find("UIBUTTON_INFOWINDOW_BUTTON").IsEmpty());

    auto* odd = Button<UIButtonBehaviour>("Odd");
    // A value outside the handled kinds must end in an error line carrying the number. The handler
    // is called directly, without a press.
    odd->buttonID = static_cast<UIButtonID>(42);
    Frames(1);
    odd->OnClick();
    EXPECT_TRUE(rt.log().Contains("unknown button id 42", engine::LogLevel::Error));
}

TEST_F(ButtonsTest, GameButtonSendsItsName) {
    Listen<0>(DvMessageCenter::VB_SEND_ID);
    auto* b = Button<VirtualButtonBehaviour>("Attack");
    b->buttonID = VirtualButtonID::BUTTON_02;
    Frames(1);
    b->gameObject().GetComponent<engine::UIButton>()->Press();
    ASSERT_EQ(heard.size(), 1u);
    // The payload is the enumerator's name as text; one of another type would yield the empty
    // fallback and fail.
    EXPECT_EQ(heard[0].payload.ValueOr(std::string()), "BUTTON_02");
}

class ChargedButtonTest : public ButtonsTest {
protected:
    void SetUp() override {
        // Listening has to follow the base setup, which resets the bus and would drop observers
        // added earlier.
        BusFixture::SetUp();
        Listen<0>(DvMessageCenter::UIBUTTON_CHARGE_FINISHED);
        Listen<1>(DvMessageCenter::VB_SEND_ID);
    }
    // Type 0 fills by itself every frame, while type 1, used for the other gauges, steps only on a
    // start request carrying its id. The slider's range ends at 100, the value at which a gauge
    // counts as full.
    ChargedButtonBehaviour* Charged(int chargerID, int chargeType, float step = 1) {
        auto* b = Button<ChargedButtonBehaviour>(chargeType == 0 ? "Transform" : "Special");
        b->buttonID = VirtualButtonID::BUTTON_02;
        b->chargerID = chargerID;
        b->chargeType = chargeType;
        b->chargeValuePerTick = step;
        b->buttonChargeSlider = b->gameObject().AddComponent<engine::UISlider>();
        b->buttonChargeSlider->SetRange(0, 100);
        return b;
    }
    // This is a real press and not just a query: when the button accepts it, the button's id is
    // also posted and recorded.
    bool Pressable(ChargedButtonBehaviour* b) { return b->gameObject().GetComponent<engine::UIButton>()->Press(); }
};

TEST_F(ChargedButtonTest, SelfChargingButtonFillsInAHundredFrames) {
    auto* b = Charged(0, 0);
    Frames(1);
    EXPECT_EQ(b->chargeValue, 1);
    EXPECT_TRUE(b->canPress) << "usable after the first step";
    Frames(98);
    EXPECT_EQ(b->chargeValue, 99);
    EXPECT_TRUE(FinishedIds().empty());
    Frames(1);
    EXPECT_EQ(b->chargeValue, 100);
    EXPECT_EQ(b->buttonChargeSlider->value(), 100);
    // The announcement comes once, on the frame that reaches 100, and the frames after it add
    // neither charge nor messages.
    EXPECT_EQ(FinishedIds(), std::vector<int>{0});
    Frames(10);
    EXPECT_EQ(b->chargeValue, 100) << "stops when full";
    EXPECT_TRUE(Pressable(b));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().payload.ValueOr(std::string()), "BUTTON_02");

    // Each start request restarts the routine (its first step at once), which then still adds one step per frame.
    Post(DvMessageCenter::UIBUTTON_CHARGE_RESET, std::int32_t{0});
    EXPECT_FALSE(b->canPress);
    EXPECT_EQ(b->buttonChargeSlider->value(), 0);
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{0});
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{0});
    // Each request steps at once, giving 1 and then 2. Nine frames later the value is 2 + 9 = 11;
    // had the first routine survived the second request, it would be 20.
    EXPECT_EQ(b->chargeValue, 2);
    Frames(9);
    EXPECT_EQ(b->chargeValue, 11);
}

TEST_F(ChargedButtonTest, RequestChargingButtonStepsPerRequestAndKeepsAnnouncingWhenFull) {
    auto* b = Charged(1, 1, 40);
    Frames(5);
    EXPECT_EQ(b->chargeValue, 0);
    EXPECT_FALSE(b->canPress);
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{0});  // another gauge
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, DvPayload());      // no id
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{1});
    // Neither the request for gauge 0 nor the one without an id counted, so a single step of 40 is
    // all there is.
    EXPECT_EQ(b->chargeValue, 40);
    EXPECT_TRUE(b->canPress);
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{1});
    EXPECT_TRUE(FinishedIds().empty());
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{1});
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{1});
    // The values run 40, 80, 120, 160. Both the third and fourth requests end at or above 100, so
    // id 1 is announced twice, and the value itself is not capped.
    EXPECT_EQ(b->chargeValue, 160);
    EXPECT_EQ(FinishedIds(), (std::vector<int>{1, 1}));
    EXPECT_EQ(b->buttonChargeSlider->value(), 100) << "the slider stays within its range";

    Post(DvMessageCenter::UIBUTTON_CHARGE_RESET, std::int32_t{0});
    EXPECT_EQ(b->chargeValue, 160);
    Post(DvMessageCenter::UIBUTTON_CHARGE_RESET, std::int32_t{1});
    EXPECT_EQ(b->chargeValue, 0);
    EXPECT_FALSE(Pressable(b));
}

TEST_F(ChargedButtonTest, BossFightEmptiesGaugeZeroUntilTheBossDies) {
    auto* transform = Charged(0, 0);
    auto* special = Charged(1, 1, 10);
    Frames(30);
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{1});
    ASSERT_EQ(transform->chargeValue, 30);

    // Being gauge 0 is what makes this button empty, and it must stay unpressable until the boss
    // dies.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START);
    EXPECT_EQ(transform->chargeValue, 0);
    EXPECT_FALSE(transform->canPress);
    EXPECT_EQ(special->chargeValue, 10) << "other gauges ignore boss fights";
    Frames(20);
    EXPECT_EQ(transform->chargeValue, 0);
    EXPECT_FALSE(Pressable(transform));

    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_DIE);
    // The boss's death restarts charging with an immediate step, so 1 + 99 frames gives 100 and
    // one announcement.
    EXPECT_EQ(transform->chargeValue, 1);
    Frames(99);
    EXPECT_EQ(FinishedIds(), std::vector<int>{0});
}

TEST_F(ChargedButtonTest, AHiddenSelfChargingGaugeGoesOnFillingWhenShownAgainButNotDuringABossFight) {
    auto* transform = Charged(0, 0);
    Frames(3);
    transform->gameObject().SetActive(false);  // the city hides its HUD during the intro
    Frames(10);
    EXPECT_EQ(transform->chargeValue, 3);
    transform->gameObject().SetActive(true);
    // The 3 steps gained before hiding are kept, so 97 more frames fill the gauge.
    Frames(97);
    EXPECT_EQ(transform->chargeValue, 100);
    EXPECT_EQ(FinishedIds(), std::vector<int>{0});

    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START);
    transform->gameObject().SetActive(false);
    // Enabling normally resumes charging, so this toggle checks that a running boss fight takes
    // precedence.
    transform->gameObject().SetActive(true);
    Frames(10);
    EXPECT_EQ(transform->chargeValue, 0) << "the boss fight holds it empty";
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_DIE);
    Frames(9);
    // One immediate step at the boss's death plus nine frames makes 10.
    EXPECT_EQ(transform->chargeValue, 10);
}

TEST_F(ChargedButtonTest, ABossFightStopsEveryChargingRoutine) {
    auto* transform = Charged(0, 0);
    // A self-charging gauge with an id other than 0, which separates stopping the routine from
    // emptying the value.
    auto* other = Charged(3, 0);
    Frames(10);
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START);
    Frames(10);
    EXPECT_EQ(other->chargeValue, 10) << "its charging stopped, its value kept";
    EXPECT_EQ(transform->chargeValue, 0);
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_DIE);
    Frames(5);
    EXPECT_EQ(other->chargeValue, 10) << "only gauge 0 starts again";
    Post(DvMessageCenter::UIBUTTON_CHARGE_START, std::int32_t{3});
    Frames(5);
    // The explicit request resumes from the kept 10: one immediate step and five frames give 16.
    EXPECT_EQ(other->chargeValue, 16);
}

}  // namespace
}  // namespace vexor::testing
