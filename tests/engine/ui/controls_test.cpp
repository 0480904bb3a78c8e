/*
 * Drives the UI controls (button, slider, toggle, input field) without drawing or real input, by
 * building small object trees in a Runtime and calling the methods that stand for player actions.
 * Press, Drag and Type act for the player and report whether the control was usable, while setters
 * such as SetValue act for code and work regardless. Listeners record what they are told, so the
 * tests check the order and number of notifications as well as the final state. Objects live in
 * the Runtime, and their memory is released at the end of a frame, which decides how long a raw
 * pointer held by a test stays usable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_toggle.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Canvas -> Panel -> OK (a button), the usual nesting of a dialog.
struct Dialog {
    // Declared first because the initialisers below create their objects in it.
    Runtime rt;
    GameObject* canvas = rt.CreateGameObject("Canvas");
    GameObject* panel = rt.CreateGameObject("Panel", canvas);
    GameObject* ok = rt.CreateGameObject("OK", panel);
    UIButton* button = ok->AddComponent<UIButton>();
    int clicks = 0;
    Dialog() {
        // Captures this, so a Dialog must stay where it was built: a copy's button would still
        // count into the original. This listener is also the one left over in the ListenerCount
        // checks below.
        button->onClick.AddListener([this] { ++clicks; });
    }
};

// One way to make a button unusable, applied to a fresh Dialog, with the reason expected from
// Blocker. None means that the press must go through.
struct PressCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(Dialog&)> arrange;
    UIBlock blocker;
};

class ButtonPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(ButtonPress, RunsListenersOnlyWhenUsable) {
    Dialog d;
    GetParam().arrange(d);
    EXPECT_EQ(d.button->Blocker(), GetParam().blocker);
    const bool usable = GetParam().blocker == UIBlock::None;
    EXPECT_EQ(d.button->Press(), usable);
    EXPECT_EQ(d.clicks, usable ? 1 : 0);
}

// A group blocks from the canvas, the panel or the button itself, and either of its two switches
// is enough. Alpha has no say: a fully transparent group still lets the button be pressed.
// "DestroyedNow" may still read the button because no Step has run since the object was destroyed.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonPress,
    ::testing::Values(
        PressCase{"Usable", [](Dialog&) {}, UIBlock::None},
        PressCase{"Hidden", [](Dialog& d) { d.ok->SetActive(false); }, UIBlock::Hidden},
        PressCase{"ParentHidden", [](Dialog& d) { d.panel->SetActive(false); }, UIBlock::Hidden},
        PressCase{"DestroyedNow", [](Dialog& d) { d.rt.DestroyImmediate(d.ok); }, UIBlock::Hidden},
        PressCase{"ComponentDisabled", [](Dialog& d) { d.button->SetEnabled(false); }, UIBlock::Disabled},
        PressCase{"NotInteractable", [](Dialog& d) { d.button->SetInteractable(false); }, UIBlock::NotInteractable},
        PressCase{"GroupNotInteractable",
                  [](Dialog& d) { d.canvas->AddComponent<CanvasGroup>()->SetInteractable(false); },
                  UIBlock::GroupBlocked},
        PressCase{"GroupLetsPointerThrough",
                  [](Dialog& d) { d.panel->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
                  UIBlock::GroupBlocked},
        PressCase{"GroupOnTheButtonItself",
                  [](Dialog& d) { d.ok->AddComponent<CanvasGroup>()->SetInteractable(false); }, UIBlock::GroupBlocked},
        PressCase{"DisabledGroupHasNoEffect",
                  [](Dialog& d) {
                      auto* group = d.panel->AddComponent<CanvasGroup>();
                      group->SetInteractable(false);
                      // The group is first set to block and then disabled, so the case shows that
                      // a disabled group is skipped.
                      group->SetEnabled(false);
                  },
                  UIBlock::None},
        PressCase{"TransparentGroupStillUsable", [](Dialog& d) { d.panel->AddComponent<CanvasGroup>()->SetAlpha(0); },
                  UIBlock::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasGroup, AlphaMultipliesDownTheBranch) {
    Dialog d;
    d.canvas->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    d.panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*d.ok), 0.25f);
    // The value 3 becomes 1, so the product is 0.5 * 1 = 0.5; without the clamp it would be 1.5.
    d.panel->GetComponent<CanvasGroup>()->SetAlpha(3);  // clamped
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*d.ok), 0.5f);
}

TEST(ButtonListeners, MayChangeTheListWhilePressed) {
    Dialog d;
    std::vector<std::string> calls;
    // Declared ahead of the listeners because they capture these ids by reference and read them
    // during the press, when self and b have been assigned.
    int b = 0, c = 0, self = 0;
    self = d.button->onClick.AddListener([&] {
        calls.push_back("self");
        d.button->onClick.RemoveListener(self);  // removes itself while running
        d.button->onClick.RemoveListener(b);     // not yet called: skipped
        c = d.button->onClick.AddListener([&] { calls.push_back("c"); });
    });
    b = d.button->onClick.AddListener([&] { calls.push_back("b"); });

    EXPECT_TRUE(d.button->Press());
    EXPECT_THAT(calls, ElementsAre("self"));  // c joins from the next press
    calls.clear();
    EXPECT_TRUE(d.button->Press());
    EXPECT_THAT(calls, ElementsAre("c"));
    // The Dialog's own listener ran in both presses, so changes to the list did not disturb it.
    EXPECT_EQ(d.clicks, 2);
    // The result tells whether the id was still registered, so removing it twice is harmless.
    EXPECT_TRUE(d.button->onClick.RemoveListener(c));
    EXPECT_FALSE(d.button->onClick.RemoveListener(c));
    EXPECT_EQ(d.button->onClick.ListenerCount(), 1u);
}

TEST(ButtonListeners, SurviveAThrowingListenerAndReentry) {
    Dialog d;
    bool thrown = false;
    // Throws on the first press only, so that later presses can show that the button still works.
    // The Dialog's counter comes earlier in the list and has already counted that press.
    const int thrower = d.button->onClick.AddListener([&] {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("listener failed");
        }
    });
    // The exception reaches the caller of Press. The button must still note that the call has
    // ended, or the removal below would be put off and the count would stay at 2.
    EXPECT_THROW(d.button->Press(), std::runtime_error);
    d.button->onClick.RemoveListener(thrower);  // erased at once: no call is running any more
    EXPECT_EQ(d.button->onClick.ListenerCount(), 1u);

    int nested = 0;
    d.button->onClick.AddListener([&] {
        // The counter stops the recursion: the outer run sees 0 and presses again, the inner run
        // sees 1 and does not.
        if (nested++ == 0) d.button->Press();  // a listener pressing again runs the whole list once more
    });
    d.button->Press();
    EXPECT_EQ(d.clicks, 1 + 2);  // one from the throwing press, two from the press that pressed again
}

struct SliderCase {
    float min, max;
    bool whole;
    float input, expected;
};

class SliderValue : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderValue, IsClampedAndRounded) {
    Runtime rt;
    auto* slider = rt.CreateGameObject("Slider")->AddComponent<UISlider>();
    const SliderCase& c = GetParam();
    slider->SetRange(c.min, c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.input);
    // An exact comparison is right here, since the result is the input itself, a bound or a whole
    // number.
    EXPECT_EQ(slider->value(), c.expected);
}

// Halves round to the even neighbour: 42.5 gives 42 and 43.5 gives 44. A range given as 10 to 0 is
// treated as 0 to 10, so 12 becomes 10 and -1 becomes 0.
INSTANTIATE_TEST_SUITE_P(Values, SliderValue,
                         ::testing::Values(SliderCase{-80, 0, false, -12.5f, -12.5f},  // a dB slider
                                           SliderCase{-80, 0, false, 5, 0}, SliderCase{-80, 0, false, -100, -80},
                                           SliderCase{0, 100, true, 42.6f, 43}, SliderCase{0, 100, true, 42.5f, 42},
                                           SliderCase{0, 100, true, 43.5f, 44}, SliderCase{0, 100, true, 150.2f, 100},
                                           SliderCase{0, 1, false, 0.3f, 0.3f},
                                           SliderCase{10, 0, false, 12, 10},  // upside-down range
                                           SliderCase{10, 0, false, -1, 0}));

TEST(Slider, NotifiesRealChangesOnly) {
    Runtime rt;
    auto* slider = rt.CreateGameObject("Slider")->AddComponent<UISlider>();
    slider->SetRange(0, 100);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetValue(40);
    slider->SetValue(40);               // no change
    slider->SetValueWithoutNotify(70);  // quiet
    slider->SetValue(std::nanf(""));    // refused
    slider->SetMaxValue(50);            // re-clamps 70 to 50
    slider->SetWholeNumbers(true);      // 50 stays
    // Rounds to 20 before listeners are told, so they see the stored value and not the raw drag
    // position.
    EXPECT_TRUE(slider->Drag(20.4f));
    EXPECT_THAT(seen, ElementsAre(40, 50, 20));
    // The maximum is now 50, so 20 / 50 = 0.4.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);

    slider->SetInteractable(false);
    // Being not interactable stops the player's drag, but not SetValue from code.
    EXPECT_FALSE(slider->Drag(30));
    slider->SetValue(30);  // code still sets it
    EXPECT_EQ(slider->value(), 30);
}

// Three tabs in one group: the usual tab bar.
struct Tabs : ::testing::Test {
    Runtime rt;
    UIToggleGroup* group = rt.CreateGameObject("Tabs")->AddComponent<UIToggleGroup>();
    std::vector<UIToggle*> tabs;
    std::vector<std::string> log;
    // Tabs join while off, and joining does not light one, so the first is switched on by hand.
    // That logs "0+", which is cleared so that the tests see their own events only. Log entries
    // are the tab's index with + for on and - for off.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto* tab = rt.CreateGameObject("Tab" + std::to_string(i), &group->gameObject())->AddComponent<UIToggle>();
            tab->SetGroup(group);
            tab->onValueChanged.AddListener(
                [this, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
            tabs.push_back(tab);
        }
        tabs[0]->SetIsOn(true);
        log.clear();
    }
    // Reads through all the tab pointers, so it must not be called once a tab's memory has been
    // released.
    std::vector<bool> States() const {
        std::vector<bool> out;
        for (const auto* t : tabs)
            out.push_back(t->isOn());
        return out;
    }
};

TEST_F(Tabs, KeepOneOnAtATime) {
    EXPECT_TRUE(tabs[2]->Press());
    EXPECT_THAT(States(), ElementsAre(false, false, true));
    // The new tab reports first and the old one after it, so a listener on "0-" can already find
    // the new choice.
    EXPECT_THAT(log, ElementsAre("2+", "0-"));
    EXPECT_EQ(group->ActiveToggle(), tabs[2]);

    log.clear();
    // Press returns true although nothing changes: the result says that the tab was usable, not
    // that it switched.
    EXPECT_TRUE(tabs[2]->Press());  // the lit tab cannot be switched off, by the player or by code
    tabs[2]->SetIsOn(false);
    EXPECT_THAT(States(), ElementsAre(false, false, true));
    EXPECT_TRUE(log.empty());

    // The silence covers the tab that goes off as well as the one that comes on.
    tabs[1]->SetIsOnWithoutNotify(true);
    EXPECT_THAT(States(), ElementsAre(false, true, false));
    EXPECT_TRUE(log.empty());
}

TEST_F(Tabs, MayAllBeOffWhenTheGroupAllowsIt) {
    group->SetAllowSwitchOff(true);
    tabs[0]->Press();
    EXPECT_THAT(States(), ElementsAre(false, false, false));
    tabs[1]->SetIsOn(true);
    group->SetAllowSwitchOff(false);
    // Works although switching off has just been disallowed: that rule binds single toggles, not
    // this call. The tab still notifies, hence the final "1-" in the log.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_THAT(log, ElementsAre("0-", "1+", "1-"));
}

TEST_F(Tabs, JoiningWhileOnTurnsTheOthersOff) {
    auto* extra = rt.CreateGameObject("Extra")->AddComponent<UIToggle>();
    // Lit before it has a group. On joining, the newcomer wins and tab 0 goes off, so the group
    // does not end up with two lit toggles.
    extra->SetIsOn(true);
    extra->SetGroup(group);
    EXPECT_THAT(States(), ElementsAre(false, false, false));
    EXPECT_EQ(group->ActiveToggle(), extra);
}

TEST_F(Tabs, GroupAndTogglesMayGoInEitherOrder) {
    rt.DestroyImmediate(&tabs[1]->gameObject());
    rt.Step(0.1);  // the tab's memory goes at the end of the frame; the group forgets it
    EXPECT_EQ(group->toggles().size(), 2u);
    // From here tabs[1] dangles, so the outcome is checked through the log instead of States().
    tabs[2]->Press();
    EXPECT_THAT(log, ElementsAre("2+", "0-"));

    // The tabs were created as children of the group's object, so the pointers left in tabs are
    // dead after the next Step.
    rt.DestroyImmediate(&group->gameObject());  // takes the remaining tabs with it
    rt.Step(0.1);
    auto* lone = rt.CreateGameObject("Lone")->AddComponent<UIToggle>();
    auto* other = rt.CreateGameObject("Group")->AddComponent<UIToggleGroup>();
    lone->SetGroup(other);
    rt.DestroyImmediate(&other->gameObject());
    rt.Step(0.1);
    // The toggle outlived its group and must have dropped its pointer, or the SetIsOn calls below
    // would go through freed memory.
    EXPECT_EQ(lone->group(), nullptr);
    lone->SetIsOn(true);
    lone->SetIsOn(false);  // out of any group it may switch off
    EXPECT_FALSE(lone->isOn());
}

struct FieldCase {
    const char* name;
    UIContentType type;
    // Counted in characters; 0 means no limit.
    int limit;
    const char* input;
    const char* expected;
};

class InputFieldRules : public ::testing::TestWithParam<FieldCase> {};

TEST_P(InputFieldRules, FilterAndLimitWhateverTheSource) {
    Runtime rt;
    auto* field = rt.CreateGameObject("Field")->AddComponent<UIInputField>();
    field->SetContentType(GetParam().type);
    field->SetCharacterLimit(GetParam().limit);
    field->SetText(GetParam().input);
    EXPECT_EQ(field->text(), GetParam().expected) << "set from code";
    // Empties the field so that the second check cannot pass on the text left by SetText.
    field->SetText("");
    field->Type(GetParam().input);
    EXPECT_EQ(field->text(), GetParam().expected) << "typed";
}

// Characters that do not fit are dropped and the rest is kept. "Zoë" is three characters but four
// bytes in UTF-8. A minus counts only in first place, so "-1-2" gives "-12", and it uses up the
// limit like a digit. Email keeps the first @ and drops a dot that follows another.
INSTANTIATE_TEST_SUITE_P(
    Types, InputFieldRules,
    ::testing::Values(FieldCase{"StandardKeepsAll", UIContentType::Standard, 0, "Budi S. <3", "Budi S. <3"},
                      FieldCase{"StandardLimit", UIContentType::Standard, 4, "Budiman", "Budi"},
                      FieldCase{"LimitCountsCharactersNotBytes", UIContentType::Standard, 3, "Zoë's", "Zoë"},
                      FieldCase{"IntegerDigits", UIContentType::Integer, 0, "12a3 4", "1234"},
                      FieldCase{"IntegerLeadingMinus", UIContentType::Integer, 0, "-1-2", "-12"},
                      FieldCase{"IntegerLimitIncludesMinus", UIContentType::Integer, 2, "-123", "-1"},
                      FieldCase{"Alphanumeric", UIContentType::Alphanumeric, 0, "R2-D2 é!", "R2D2"},
                      FieldCase{"EmailOneAt", UIContentType::Email, 0, "a@b@c.id", "a@bc.id"},
                      FieldCase{"EmailNoDoubleDot", UIContentType::Email, 0, "x..y@z.co", "x.y@z.co"},
                      FieldCase{"EmailSpecials", UIContentType::Email, 0, "o'k+1 @ é.id", "o'k+1@.id"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputField, TypingNotifiesEachCharacterThenEndsTheEdit) {
    Runtime rt;
    auto* field = rt.CreateGameObject("Month")->AddComponent<UIInputField>();
    field->SetContentType(UIContentType::Integer);
    field->SetCharacterLimit(2);
    // The quiet setter leaves old text in place before the listeners are added, so that the test
    // can show what typing does with it.
    field->SetTextWithoutNotify("7");
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

    EXPECT_TRUE(field->Type("1x23"));
    // Typing first clears the 7, which reports "", then adds characters one by one. The x is
    // filtered out and the 3 is over the limit, and neither causes a notification.
    EXPECT_THAT(changes, ElementsAre("", "1", "12"));
    // The edit ends once, with the final text.
    EXPECT_THAT(ends, ElementsAre("12"));

    changes.clear();
    field->SetCharacterLimit(1);  // cuts the text, and says so
    field->SetContentType(UIContentType::Alphanumeric);
    // Only the cut from "12" to "1" is reported; the new content type accepts "1" as it is and
    // stays quiet.
    EXPECT_THAT(changes, ElementsAre("1"));

    field->gameObject().SetActive(false);
    // A hidden field refuses typing before it clears anything, so the old text survives.
    EXPECT_FALSE(field->Type("9"));
    EXPECT_EQ(field->text(), "1");
}

}  // namespace
}  // namespace engine::test
