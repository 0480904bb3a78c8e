/*
 * Drives the information window through its client and reads the outcome back from the runtime's
 * UI tree by path. The client is constructed without the window, and button answers come back to
 * the fixture as posts on the process-wide notification centre. Each test starts from a freshly
 * built window, sends one or more requests and checks what is shown, hidden or answered. Later
 * requests reuse the same elements, so several tests check that nothing of the previous request is
 * left showing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/core/information_window_client.h"

namespace vexor::testing {
namespace {

class InformationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The centre is a singleton that outlives the fixture, so it is cleared before this test's
        // window and observer are set up.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        // A request's picture number indexes this list from zero: 1 shows PIC_ROBOT, while 9 has
        // no entry and switches the image off.
        window = InformationWindowBehaviour::Build(rt, nullptr, {"PIC_GUIDE", "PIC_ROBOT"});
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&InformationWindow::OnAnswer>(this),
                                                     DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        // The log belongs to rt, which is destroyed after TearDown, so the centre must let go of
        // the pointer here.
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    void OnAnswer(DvSender sender, const DvPayload& e) {
        // The pair is the window id and the button's index, so B in window 52 arrives as {52, 1}.
        answers.push_back(*e.TryGet<DvIntPair>());
        answerSender = sender;
    }
    // A missing label reads as a question mark, which keeps it distinct from an empty text.
    std::string Text() { return engine::UIQuery::Text(rt, "InformationWindow/Window/Text").value_or("?"); }
    bool Shown(const char* path) { return engine::UIQuery::IsShown(rt, std::string("InformationWindow/") + path); }

    engine::Runtime rt;
    InformationWindowBehaviour* window = nullptr;
    InformationWindowClient client{this};
    std::vector<DvIntPair> answers;
    DvSender answerSender = nullptr;
};

TEST_F(InformationWindow, ShowsARequestWithItsButtonsAndCurtain) {
    client.ShowInfoWindow(51, 1, "Gagal mengirimkan score.", "RETRY", "CANCEL", true);
    EXPECT_TRUE(Shown("Window"));
    EXPECT_TRUE(Shown("Curtain"));
    EXPECT_EQ(Text(), "Gagal mengirimkan score.");
    EXPECT_EQ(engine::UIQuery::Text(rt, "InformationWindow/Window/Buttons/A/Label").value_or(""), "RETRY");
    EXPECT_EQ(engine::UIQuery::Text(rt, "InformationWindow/Window/Buttons/B/Label").value_or(""), "CANCEL");
    EXPECT_TRUE(Shown("Window/Buttons/B"));
    EXPECT_TRUE(Shown("Window/Close"));
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, "InformationWindow/Window/Picture")->sprite(), "PIC_ROBOT");

    auto* picture = engine::UIQuery::Find<engine::UIImage>(rt, "InformationWindow/Window/Picture");
    EXPECT_TRUE(picture->enabled());
    // The picture pointer found above stays in use across requests, because the window changes its
    // elements instead of rebuilding them.
    client.ShowInfoWindow(52, 9, "Tanpa gambar", "OK", "", false);
    EXPECT_FALSE(picture->enabled()) << "no picture, no blank square";
    client.ShowInfoWindow(0, 0, "Tanpa tirai", "", "", false, false, false, false, false);
    EXPECT_TRUE(picture->enabled());
    EXPECT_FALSE(Shown("Curtain"));
    EXPECT_FALSE(Shown("Window/Buttons"));
    EXPECT_FALSE(Shown("Window/Close"));
}

TEST_F(InformationWindow, AppendsReplaceEachOtherOnTheBaseText) {
    client.ShowInfoWindow(0, "Score berhasil terkirim", false);
    client.AppendInfoWindow("\nfirst");
    client.AppendInfoWindow("\nsecond");
    EXPECT_EQ(Text(), "Score berhasil terkirim\nsecond");
    // A new request also replaces the base text; otherwise the next append would land on the score
    // message.
    client.ShowInfoWindow(0, "New message", false);
    client.AppendInfoWindow(" + more");
    EXPECT_EQ(Text(), "New message + more");
}

TEST_F(InformationWindow, HidingKeepsTheContentAndTheCloseButtonAnswersNothing) {
    client.ShowInfoWindow(50, 0, "Score berhasil terkirim", "OK", true);
    client.HideInfoWindow();
    EXPECT_FALSE(Shown("Window"));
    EXPECT_FALSE(Shown("Curtain"));
    // Posting true to the state update shows the window again without a new request, so the text
    // must have survived the hiding.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_STATE_UPDATE, this, DvPayload(true));
    EXPECT_TRUE(Shown("Window"));
    EXPECT_EQ(Text(), "Score berhasil terkirim");
    EXPECT_TRUE(engine::UIQuery::Press(rt, "InformationWindow/Window/Close"));
    EXPECT_FALSE(Shown("Window"));
    EXPECT_TRUE(answers.empty());
}

TEST_F(InformationWindow, AnswersCarryTheWindowIdAndStayOpen) {
    client.ShowInfoWindow(52, 0, "Gagal", "RETRY", "CANCEL", true);
    EXPECT_TRUE(engine::UIQuery::Press(rt, "InformationWindow/Window/Buttons/A"));
    // B can be pressed only because the answer to A left the window open.
    EXPECT_TRUE(engine::UIQuery::Press(rt, "InformationWindow/Window/Buttons/B"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (DvIntPair{52, 0}));
    EXPECT_EQ(answers[1], (DvIntPair{52, 1}));
    EXPECT_EQ(answerSender, window);
    EXPECT_TRUE(Shown("Window"));
    // A request without buttons or close button offers nothing to press.
    client.ShowInfoWindow(0, "Menghubungi Server ", false);
    EXPECT_FALSE(engine::UIQuery::Press(rt, "InformationWindow/Window/Buttons/A"));
    EXPECT_FALSE(engine::UIQuery::Press(rt, "InformationWindow/Window/Close"));
}

TEST_F(InformationWindow, PictureLayoutFollowsPictureAndOrientation) {
    struct Case {
        bool vertical;
        int picture;
        engine::Vec2 size;
        engine::Vec2 position;
    };
    for (const Case c : {Case{false, 0, {300, 300}, {-359, 20}}, Case{false, 1, {350, 350}, {-311, 20}},
                         Case{true, 0, {300, 300}, {8, -300}}, Case{true, 1, {350, 350}, {8, -300}}}) {
        // The orientation is set before the request, since the layout is checked right after
        // showing. Upright, both pictures sit at {8, -300}; sideways, x depends on the picture.
        window->isVertical = c.vertical;
        client.ShowInfoWindow(c.picture, "x", false);
        const auto* rect = engine::UIQuery::Find<engine::UIRect>(rt, "InformationWindow/Window/Picture");
        EXPECT_EQ(rect->sizeDelta(), c.size) << c.vertical << c.picture;
        EXPECT_EQ(rect->anchoredPosition(), c.position) << c.vertical << c.picture;
    }
}

}  // namespace
}  // namespace vexor::testing
