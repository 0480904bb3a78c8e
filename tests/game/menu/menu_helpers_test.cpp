/*
 * Tests the small menu components one at a time, each on objects made by hand in an otherwise bare
 * runtime. A test adds the component, sets its public fields, drives it by a press, a tap or a
 * change of active state, and reads the result from object flags, the log or the bus. Components
 * that act later need frames in between, which Frames supplies with a chosen step length. The web
 * address test needs no runtime and checks the plain function that decides which links may open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/input_buttons.h"
#include "engine/platform/device.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/text_links.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/menu/active_toggle_value.h"
#include "game/menu/button_manager.h"
#include "game/menu/main_ui_controller.h"
#include "game/menu/sprite_atlass_changer.h"
#include "game/menu/text_link_behaviour.h"
#include "game/menu/toggle_button.h"
#include "game/menu/tutorial_behaviour.h"
#include "game/menu/web_address.h"
#include "tests/game/menu/bus_fixture.h"

namespace vexor::testing {
namespace {

// The members are public because the tests are derived classes that form a pointer to OnToggle
// through this class's name, which C++ does not allow for a protected member.
class MenuHelpers : public BusFixture {
public:
    void OnToggle(DvSender, const DvPayload& e) { toggles.push_back(e.ValueOr(-1)); }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            rt.Step(dt);
    }
    // The objects come back in creation order, so a position in the list is also the page or panel
    // number.
    std::vector<engine::GameObject*> Children(engine::GameObject* parent, int n) {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(rt.CreateGameObject("Page" + std::to_string(i), parent));
        return out;
    }
    // Reads each object's own flag, which does not depend on whether its parent is active.
    static std::vector<bool> Shown(const std::vector<engine::GameObject*>& objects) {
        std::vector<bool> out;
        for (auto* o : objects)
            out.push_back(o->activeSelf());
        return out;
    }

    std::vector<int> toggles;
};

TEST_F(MenuHelpers, TabToggleReportsItsPanelWhenSwitchedOn) {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&MenuHelpers::OnToggle>(this),
                                                 DvMessageCenter::UIBUTTON_TOGGLE_CHANGED);
    engine::GameObject* object = rt.CreateGameObject("Tab");
    auto* toggle = object->AddComponent<engine::UIToggle>();
    object->AddComponent<ActiveToggleValue>()->panelValue = 2;
    toggle->Press();
    toggle->Press();  // switched off: nothing
    object->SetActive(false);
    toggle->SetIsOn(true);  // not listening while disabled
    // One entry proves all three steps: the first press posted 2, while the switch-off and the
    // change on the inactive object posted nothing.
    EXPECT_EQ(toggles, std::vector<int>{2});
}

TEST_F(MenuHelpers, TutorialPagesAndTheLastNextCloses) {
    engine::GameObject* tutorial = rt.CreateGameObject("Tutorial");
    auto pages = Children(tutorial, 3);
    // The object is inactive while the component is added, so the pages are in place before
    // activation shows the first one.
    tutorial->SetActive(false);
    auto* t = tutorial->AddComponent<TutorialBehaviour>();
    t->pages = pages;
    tutorial->SetActive(true);
    EXPECT_EQ(Shown(pages), (std::vector<bool>{true, false, false}));
    t->NextPage();
    t->NextPage();
    EXPECT_EQ(Shown(pages), (std::vector<bool>{false, false, true}));
    // Two steps lead from page 0 through 1 to 2, so the previous index is 1.
    EXPECT_EQ(t->prevIndex, 1);
    t->NextPage();
    EXPECT_FALSE(tutorial->activeSelf());
    // The last page has its own flag cleared as well; otherwise it would show beside page 0 when
    // the tutorial opens again.
    EXPECT_EQ(Shown(pages), (std::vector<bool>{false, false, false}));
    tutorial->SetActive(true);
    EXPECT_EQ(Shown(pages), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(t->currIndex, 0);
}

TEST_F(MenuHelpers, PanelControllerShowsOnePanel) {
    engine::GameObject* root = rt.CreateGameObject("Panels");
    auto panels = Children(root, 3);
    auto* c = root->AddComponent<MainUIController>();
    c->panels = panels;
    // The component was added to an active object before its panels were known. Switching the root
    // off and on enables it again with the list filled.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(Shown(panels), (std::vector<bool>{true, false, false}));
    c->SetActivePanel(2);
    EXPECT_EQ(Shown(panels), (std::vector<bool>{false, false, true}));
    // With three panels the valid numbers are 0 to 2. A number outside them hides every panel and
    // logs a warning.
    c->SetActivePanel(7);
    EXPECT_EQ(Shown(panels), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(rt.log().Contains("no panel 7", engine::LogLevel::Warning));
}

TEST_F(MenuHelpers, PauseStopsTimeAfterThePanelShowsAndAQuickResumeWins) {
    engine::GameObject* object = rt.CreateGameObject("Buttons");
    auto* m = object->AddComponent<ButtonManager>();
    m->PanelPause = rt.CreateGameObject("Pause", object);
    m->PanelPause->SetActive(false);
    m->ShowPause();
    EXPECT_TRUE(m->PanelPause->activeSelf());
    // Two steps of 0.1 s are still too early to stop time and four are enough, so the stop falls
    // between 0.2 s and 0.4 s after ShowPause.
    Frames(2, 0.1);
    EXPECT_EQ(rt.time().timeScale, 1);
    Frames(2, 0.1);
    EXPECT_EQ(rt.time().timeScale, 0);

    m->HidePause();
    // Resuming restores time at once, while the panel stays for a moment and is gone within 0.4 s.
    EXPECT_EQ(rt.time().timeScale, 1);
    EXPECT_TRUE(m->PanelPause->activeSelf());
    Frames(4, 0.1);
    EXPECT_FALSE(m->PanelPause->activeSelf());

    // Show then hide at once: the game is never left stopped behind a hidden panel.
    m->ShowPause();
    // The hide comes after 0.1 s, while the stop is still pending. The six frames after it run
    // well past the moment when that stop would have come, so the time scale stays 1 only if the
    // stop was dropped.
    Frames(1, 0.1);
    m->HidePause();
    Frames(6, 0.1);
    EXPECT_EQ(rt.time().timeScale, 1);
    EXPECT_FALSE(m->PanelPause->activeSelf());
}

TEST_F(MenuHelpers, ToggleButtonSwapsObjectsAndCancelHidesAgain) {
    auto& buttons = rt.AddService<engine::InputButtons>(rt);
    auto& events = rt.AddService<engine::EventSystem>(rt);
    engine::GameObject* object = rt.CreateGameObject("Toggle");
    auto* toggle = object->AddComponent<engine::UIToggle>();
    auto* t = object->AddComponent<ToggleButton>();
    t->objectToToggle = rt.CreateGameObject("Map");
    t->mainScenekart = rt.CreateGameObject("Kart");
    t->objectToToggle->SetActive(false);
    events.SetSelectedGameObject(object);
    Frames(1);

    toggle->Press();
    EXPECT_TRUE(t->objectToToggle->activeSelf());
    EXPECT_FALSE(t->mainScenekart->activeSelf());
    // The press also clears the selection that was set on the toggle above.
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    Frames(3);
    EXPECT_TRUE(t->objectToToggle->activeSelf());
    // The tap is noticed during the next frame, so one frame has to run before the check.
    buttons.Tap(ToggleButton::kCancelButton);
    Frames(1);
    EXPECT_FALSE(t->objectToToggle->activeSelf());
    EXPECT_TRUE(t->mainScenekart->activeSelf());
    // The toggle itself must go back to off. If it stayed on, the next press would switch it off
    // instead of showing the map again.
    EXPECT_FALSE(toggle->isOn());
    toggle->Press();  // the next tap shows it again
    EXPECT_TRUE(t->objectToToggle->activeSelf());
}

TEST_F(MenuHelpers, AtlasChangerTakesTheAtlasPictureOfTheSameName) {
    engine::SpriteAtlas atlas;
    atlas.name = "MenuAtlas";
    atlas.Add("icon_star", "menu_atlas/icon_star");
    auto* found = rt.CreateGameObject("Star")->AddComponent<engine::UIImage>();
    found->SetSprite("icon_star");
    auto* missing = rt.CreateGameObject("Moon")->AddComponent<engine::UIImage>();
    missing->SetSprite("icon_moon");
    found->gameObject().AddComponent<SpriteAtlassChanger>()->atlas = &atlas;
    missing->gameObject().AddComponent<SpriteAtlassChanger>()->atlas = &atlas;
    // With no atlas set, the component must get through its frame without touching one.
    rt.CreateGameObject("NoAtlas")->AddComponent<SpriteAtlassChanger>();
    Frames(1);
    EXPECT_EQ(found->sprite(), "menu_atlas/icon_star");
    // A picture the atlas lacks leaves the image with the sprite it had, and the warning names
    // that sprite.
    EXPECT_EQ(missing->sprite(), "icon_moon");
    EXPECT_TRUE(rt.log().Contains("has no picture \"icon_moon\"", engine::LogLevel::Warning));
}

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    struct Case {
        const char* address;
        bool web;
    };
    for (const Case c : {Case{"https://promo.example/a?b=c", true}, Case{"HTTP://promo.example", true},
                         Case{"javascript:alert(1)", false}, Case{"intent://scan#Intent;end", false},
                         Case{"file:///data/gdt.dv", false}, Case{"https://", false}, Case{"https:///x", false},
                         Case{"https://a.example/x y", false}, Case{"promo.example", false}, Case{"", false}})
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

TEST_F(MenuHelpers, TappingALinkOpensOnlyWebAddresses) {
    auto& device = rt.AddService<engine::Device>();
    auto& events = rt.AddService<engine::EventSystem>(rt);
    engine::GameObject* canvas = rt.CreateGameObject("Canvas");
    canvas->AddComponent<engine::UIRect>()->SetPivot({0, 0});
    engine::GameObject* label = rt.CreateGameObject("Rules", canvas);
    auto* rect = label->AddComponent<engine::UIRect>();
    // Anchors and pivot at the corner with a fixed size give the label a known rectangle, from
    // which CharacterCentre works out the tap positions.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({300, 100});
    auto* text = label->AddComponent<engine::UIText>();
    text->SetText(
        "Baca <link=\"https://promo.example/rules\"><color=#67DDFF>aturan</color></link>\n"
        "atau <link=\"javascript:alert(1)\">ini</link>");
    label->AddComponent<TextLinkBehaviour>();
    const auto links = engine::ParseTextLinks(text->text());
    ASSERT_EQ(links.size(), 2u);

    // Taps two characters past the start of the first link, so a hit inside the word counts and
    // not just one on its first letter.
    events.Tap(engine::CharacterCentre(*text, *rect, links[0].first + 2));
    events.Tap(engine::CharacterCentre(*text, *rect, 0));  // plain words
    events.Tap(engine::CharacterCentre(*text, *rect, links[1].first));
    rt.Step(0.1);
    // Three taps leave one opened address: plain words do nothing, and the script link is only
    // logged.
    EXPECT_EQ(device.OpenedURLs(), std::vector<std::string>{"https://promo.example/rules"});
    EXPECT_TRUE(rt.log().Contains("not a web address, not opened: \"javascript:alert(1)\"", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace vexor::testing
