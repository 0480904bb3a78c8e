/*
 * Tests UIQuery, which reaches interface objects by slash-separated paths, acts on them and reads
 * their text. The fixture builds a small scene and counts button presses through a real onClick
 * listener. The parameterised suite alters that scene in one way per case and compares the reason
 * Press returns with the expected sentence. The plain tests cover toggling, typing, dragging,
 * reading and listing. gtest builds a new fixture for each test, so changes to the scene do not
 * carry over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// A login form: Canvas/Form/{Title, Name, OK, Remember, Volume}, Canvas/Popup/Message (hidden), and a
// persistent Overlay/Status label.
struct LoginForm : ::testing::Test {
    // Must stay the first member: the pointers below are initialised in declaration order, through
    // this runtime.
    Runtime rt;
    GameObject* canvas = rt.CreateGameObject("Canvas");
    GameObject* form = rt.CreateGameObject("Form", canvas);
    UIText* title = rt.CreateGameObject("Title", form)->AddComponent<UIText>();
    UIInputField* name = rt.CreateGameObject("Name", form)->AddComponent<UIInputField>();
    UIButton* ok = rt.CreateGameObject("OK", form)->AddComponent<UIButton>();
    UIToggle* remember = rt.CreateGameObject("Remember", form)->AddComponent<UIToggle>();
    UISlider* volume = rt.CreateGameObject("Volume", form)->AddComponent<UISlider>();
    GameObject* popup = rt.CreateGameObject("Popup", canvas);
    UIText* message = rt.CreateGameObject("Message", popup)->AddComponent<UIText>();
    GameObject* overlay = rt.CreateGameObject("Overlay");
    // The label sits on Overlay itself rather than on a child, so the listing test expects the
    // path "Overlay".
    UIText* status = overlay->AddComponent<UIText>();
    int presses = 0;

    void SetUp() override {
        rt.DontDestroyOnLoad(overlay);
        // The tags and the line break let the tests tell Text from PlainText: the tags go, the
        // line break stays.
        title->SetText("<size=+10>Daftar</size>\nUsername");
        message->SetText("Username ini sudah terpakai");
        status->SetText("<color=#67DDFF>online</color>");
        // Only the parent is deactivated. Message is hidden through it, which is what the
        // visibility checks rely on.
        popup->SetActive(false);
        ok->onClick.AddListener([this] { ++presses; });
    }
};

struct PressCase {
    const char* name;
    const char* path;
    std::function<void(LoginForm&)> arrange;
    const char* reason;  // empty: pressed
};

// Deriving from LoginForm lets a case's arrange function receive the running test itself.
class QueryPress : public LoginForm, public ::testing::WithParamInterface<PressCase> {};

TEST_P(QueryPress, ExplainsWhyNothingHappened) {
    // Runs after SetUp, so each case starts from the complete form and changes only what it needs.
    GetParam().arrange(*this);
    const UIActionResult result = UIQuery::Press(rt, GetParam().path);
    EXPECT_EQ(result.reason, GetParam().reason);
    EXPECT_EQ(static_cast<bool>(result), result.reason.empty());
    // Ties the report to the real effect: a refused press must not have reached the listener, and
    // an accepted one must have reached it once.
    EXPECT_EQ(presses, result ? 1 : 0);
}

// In the hidden and blocked cases the form is changed, not the button. The hidden reason still
// names the button alone, while the blocked one also names the object that holds the group. The
// last lambda turns the case name into the test name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Paths, QueryPress,
    ::testing::Values(
        PressCase{"Pressed", "Canvas/Form/OK", [](LoginForm&) {}, ""},
        PressCase{"Missing", "Canvas/Form/Cancel", [](LoginForm&) {}, "no object at Canvas/Form/Cancel"},
        PressCase{"NotAButton", "Canvas/Form/Title", [](LoginForm&) {}, "Canvas/Form/Title has no button"},
        PressCase{"Hidden", "Canvas/Form/OK", [](LoginForm& f) { f.form->SetActive(false); },
                  "Canvas/Form/OK is hidden"},
        PressCase{"NotInteractable", "Canvas/Form/OK", [](LoginForm& f) { f.ok->SetInteractable(false); },
                  "Canvas/Form/OK is not interactable"},
        PressCase{"GroupBlocked", "Canvas/Form/OK",
                  [](LoginForm& f) { f.form->AddComponent<CanvasGroup>()->SetInteractable(false); },
                  "Canvas/Form/OK is blocked by a canvas group at Canvas/Form"},
        PressCase{"Destroyed", "Canvas/Form/OK", [](LoginForm& f) { f.rt.DestroyImmediate(&f.ok->gameObject()); },
                  "no object at Canvas/Form/OK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginForm, PressesTogglesTypesAndDrags) {
    EXPECT_TRUE(UIQuery::Press(rt, "Canvas/Form/Remember"));
    EXPECT_TRUE(remember->isOn());

    std::string submitted;
    // Typing has to end the edit as well as set the text, otherwise this listener would not run.
    name->onEndEdit.AddListener([&](const std::string& t) { submitted = t; });
    EXPECT_TRUE(UIQuery::Type(rt, "Canvas/Form/Name", "budi"));
    EXPECT_EQ(submitted, "budi");
    EXPECT_EQ(UIQuery::Type(rt, "Canvas/Form/OK", "x").reason, "Canvas/Form/OK has no input field");

    // Drag takes a value in the slider's own range, not a fraction: -20 is expected back as -20,
    // not as 0.75 of the way from -80 to 0.
    volume->SetRange(-80, 0);
    EXPECT_TRUE(UIQuery::Drag(rt, "Canvas/Form/Volume", -20));
    EXPECT_EQ(volume->value(), -20);
    // -10 lies within the range, so the refusal can only come from the interactable flag.
    volume->SetInteractable(false);
    EXPECT_EQ(UIQuery::Drag(rt, "Canvas/Form/Volume", -10).reason, "Canvas/Form/Volume is not interactable");
}

TEST_F(LoginForm, ReadsTextsAndVisibility) {
    EXPECT_EQ(UIQuery::Text(rt, "Canvas/Form/Title"), "<size=+10>Daftar</size>\nUsername");
    EXPECT_EQ(UIQuery::PlainText(rt, "Canvas/Form/Title"), "Daftar\nUsername");
    EXPECT_EQ(UIQuery::Text(rt, "Canvas/Popup/Message"), "Username ini sudah terpakai");  // hidden labels read too
    // The object exists but has no text of its own, which is reported as no value rather than as
    // an empty string.
    EXPECT_EQ(UIQuery::Text(rt, "Canvas/Form/OK"), std::nullopt);
    name->SetText("budi");
    EXPECT_EQ(UIQuery::Text(rt, "Canvas/Form/Name"), "budi");

    EXPECT_TRUE(UIQuery::IsShown(rt, "Canvas/Form/OK"));
    EXPECT_FALSE(UIQuery::IsShown(rt, "Canvas/Popup/Message"));
    // A path that leads nowhere counts as not shown; it is not an error.
    EXPECT_FALSE(UIQuery::IsShown(rt, "Canvas/Nowhere"));
    EXPECT_EQ(UIQuery::Find<UIButton>(rt, "Canvas/Form/OK"), ok);
    EXPECT_EQ(UIQuery::Find<UIButton>(rt, "Canvas/Form/Title"), nullptr);
}

TEST_F(LoginForm, ListsVisibleTextsForTranscripts) {
    name->SetText("budi");
    // With the popup active, the disabled label is the only thing that keeps Message out of the
    // list.
    popup->SetActive(true);
    message->SetEnabled(false);  // a disabled label draws nothing
    rt.CreateGameObject("Empty", form)->AddComponent<UIText>();
    // ElementsAre checks order and count, so the empty label must give no line at all. Texts come
    // without tags, and the persistent overlay follows the canvas.
    EXPECT_THAT(UIQuery::VisibleTexts(rt),
                ElementsAre(UITextLine{"Canvas/Form/Title", "Daftar\nUsername"}, UITextLine{"Canvas/Form/Name", "budi"},
                            UITextLine{"Overlay", "online"}));
}

}  // namespace
}  // namespace engine::test
