/*
 * Drives the info panel's open and close animation by stepping the runtime by hand, and checks
 * height, visibility and isOpen along the way. The fixture builds the panel with its parts wired,
 * then the tests call OpenInfo, CloseInfo or SetInfo on it. The animation advances with the
 * runtime's steps, so the number of steps between a call and a check decides what the check sees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/easing.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/online/register_info_panel_behaviour.h"

namespace vexor::testing {
namespace {

/// The panel alone, with a growth of one second stepped in tenths.
class InfoPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The tween service goes in before the panel is built, so it is there by the time the
        // panel wakes.
        rt.AddService<engine::Tweens>(rt);
        // One construction batch, as a scene is built: the panel wakes with its parts in place.
        rt.Build([&] { return Make(); });
        rt.Step(0.1);
    }
    engine::GameObject* Make() {
        engine::GameObject* root = rt.CreateGameObject("InfoPanel");
        root->AddComponent<engine::UIRect>();
        panel = root->AddComponent<RegisterInfoPanelBehaviour>();
        engine::GameObject* curtain = rt.CreateGameObject("Curtain", root);
        engine::GameObject* body = rt.CreateGameObject("Panel", root);
        panel->panelRect = body->AddComponent<engine::UIRect>();
        panel->questionText = rt.CreateGameObject("Question", body)->AddComponent<engine::UIText>();
        panel->OKButton = rt.CreateGameObject("OK", body);
        panel->CancelButton = rt.CreateGameObject("Cancel", body);
        panel->blackCurtaint = curtain;
        panel->tweenSpeed = 1.0f;
        return root;
    }
    float Height() const { return panel->panelRect->sizeDelta().y; }
    bool Shown(const char* path) { return engine::UIQuery::IsShown(rt, path); }

    engine::Runtime rt;
    RegisterInfoPanelBehaviour* panel = nullptr;
};

TEST_F(InfoPanel, StartsShutAndGrowsWithAnEaseInSineThenShrinksWithAnEaseOutSine) {
    EXPECT_FALSE(Shown("InfoPanel/Panel"));
    EXPECT_FALSE(Shown("InfoPanel/Curtain"));
    EXPECT_EQ(Height(), 0.0f);

    panel->OpenInfo();
    EXPECT_TRUE(Shown("InfoPanel/Panel"));
    EXPECT_TRUE(Shown("InfoPanel/Curtain"));
    for (int i = 0; i < 5; ++i)
        rt.Step(0.1);
    // InSine(0.5) is 1 - cos(45 degrees), about 0.293, so the height is about 111 of 380. One step
    // more or less would move it by some 40 units, far beyond the tolerance of 1.
    EXPECT_NEAR(Height(), 380 * engine::ApplyEase(engine::Ease::InSine, 0.5f), 1.0f);
    // isOpen turns true only once the growth has finished, not when it starts.
    EXPECT_FALSE(panel->isOpen);
    // Five steps and six more make 1.1 s, one step past the end, so rounding in the summed tenths
    // cannot leave the growth a hair short.
    for (int i = 0; i < 6; ++i)
        rt.Step(0.1);
    EXPECT_EQ(Height(), 380.0f);
    EXPECT_EQ(panel->panelRect->sizeDelta().x, 900.0f);
    EXPECT_TRUE(panel->isOpen);

    panel->CloseInfo();
    for (int i = 0; i < 5; ++i)
        rt.Step(0.1);
    // OutSine(0.5) is sin(45 degrees), about 0.707, which leaves 29.3% of the height, again about
    // 111. The panel still counts as shown here because its parts are hidden only after the shrink
    // ends.
    EXPECT_NEAR(Height(), 380 * (1 - engine::ApplyEase(engine::Ease::OutSine, 0.5f)), 1.0f);
    EXPECT_TRUE(Shown("InfoPanel/Panel"));
    for (int i = 0; i < 6; ++i)
        rt.Step(0.1);
    EXPECT_EQ(Height(), 0.0f);
    EXPECT_FALSE(panel->isOpen);
    EXPECT_FALSE(Shown("InfoPanel/Panel"));
    EXPECT_FALSE(Shown("InfoPanel/Curtain"));
}

TEST_F(InfoPanel, TheLastCallWinsWhenOneComesMidway) {
    panel->OpenInfo();
    for (int i = 0; i < 3; ++i)
        rt.Step(0.1);
    panel->CloseInfo();  // While it still grows.
    // 1.2 s outlasts a full run, so a growth that was not cancelled would have had time to finish
    // and set isOpen.
    for (int i = 0; i < 12; ++i)
        rt.Step(0.1);
    EXPECT_FALSE(Shown("InfoPanel/Panel"));
    EXPECT_FALSE(panel->isOpen);

    panel->OpenInfo();
    for (int i = 0; i < 12; ++i)
        rt.Step(0.1);
    panel->CloseInfo();
    rt.Step(0.1);
    panel->OpenInfo();  // While it shrinks.
    // A leftover end of the shrink would hide the parts or clear isOpen within these steps.
    for (int i = 0; i < 12; ++i)
        rt.Step(0.1);
    EXPECT_TRUE(panel->isOpen);
    EXPECT_EQ(Height(), 380.0f);
    EXPECT_TRUE(Shown("InfoPanel/Curtain"));
}

TEST_F(InfoPanel, SetInfoShowsTheButtonsAsked) {
    struct Case {
        int button;
        bool ok;
        bool cancel;
    };
    // Each call starts from the state the last one left, so going from 0 to 2 checks that buttons
    // are switched back on; 3 gives the same buttons as 2.
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}, Case{3, true, true}}) {
        panel->SetInfo("Tanya " + std::to_string(c.button), c.button);
        EXPECT_EQ(panel->questionText->text(), "Tanya " + std::to_string(c.button));
        EXPECT_EQ(panel->OKButton->activeSelf(), c.ok) << c.button;
        EXPECT_EQ(panel->CancelButton->activeSelf(), c.cancel) << c.button;
    }
}

}  // namespace
}  // namespace vexor::testing
