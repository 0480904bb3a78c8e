/*
 * Drives the two loading curtains by notification and reads back their animator state and canvas
 * texts. Both follow ENCLOSURE_STATE_UPDATE, where 0 closes and 1 opens; the scene curtain also
 * picks a quote, and the loading curtain shows status and progress. The shared notification centre
 * is reset around each test, because it outlives the curtains and the runtime.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_slider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/loading/curtain_animator.h"
#include "game/loading/loading_closure_behaviour.h"

namespace vexor::testing {
namespace {

class Curtains : public ::testing::Test {
protected:
    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        // Added before a curtain is built, since the first quote is drawn as soon as the curtain
        // is enabled.
        rt.AddService<engine::Random>(3);
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    void Post(const DvName& name, const DvPayload& payload) {
        DvNotificationCenter::instance().PostNotification(name, this, payload);
    }
    engine::Runtime rt;
};

TEST_F(Curtains, TheSceneCurtainPicksAQuoteWhenItClosesAndFollowsTheState) {
    ChangeSceneClosureBehaviour* curtain = ChangeSceneClosureBehaviour::Build(rt);
    curtain->quoteOfTheDay = {"satu", "dua", "tiga", "empat"};
    const auto quote = [&] { return engine::UIQuery::Text(rt, "Curtain/Panel/Quote").value_or(""); };
    EXPECT_FALSE(quote().empty());  // the built-in list was drawn from when it was enabled
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        // Each 0 draws a new quote, even when the curtain is closed already.
        Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
        seen.insert(quote());
        EXPECT_EQ(curtain->animator->GetInteger("EnclosureState"), 0);
        EXPECT_TRUE(curtain->animator->IsClosed());
    }
    // With even draws, 40 closings miss one of four quotes about 4 times in 100,000, so a missing
    // quote points to the draw and not to chance.
    EXPECT_EQ(seen, (std::set<std::string>{"satu", "dua", "tiga", "empat"}));
    const std::string before = quote();
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    EXPECT_EQ(quote(), before);  // opening keeps the quote
    EXPECT_EQ(curtain->animator->GetInteger("EnclosureState"), 1);
    // Closing held at once in the loop above, but opening takes time, so the clock is moved on
    // before the panel is expected to be gone.
    rt.Step(1.0);
    EXPECT_TRUE(curtain->animator->IsFullyOpen());
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Curtain/Panel"));
}

TEST_F(Curtains, TheLoadingCurtainShowsStatusPercentageAndBar) {
    LoadingClosureBehaviour* curtain = LoadingClosureBehaviour::Build(rt);
    Post(DvMessageCenter::LOADING_STATUS_UPDATE, DvPayload("Preparing GameData"));
    Post(DvMessageCenter::LOADING_PERCENTAGE_UPDATE, DvPayload(0.375f));
    EXPECT_EQ(engine::UIQuery::Text(rt, "Curtain/Panel/Status").value_or(""), "Preparing GameData");
    // The text is rounded to a whole percentage, 37.5 to 38, while the bar and the field keep the
    // exact fraction.
    EXPECT_EQ(engine::UIQuery::Text(rt, "Curtain/Panel/Percentage").value_or(""), "38%");
    EXPECT_FLOAT_EQ(curtain->slider->value(), 0.375f);
    EXPECT_FLOAT_EQ(curtain->percentage, 0.375f);
    // A fraction that is not a number changes nothing.
    Post(DvMessageCenter::LOADING_PERCENTAGE_UPDATE, DvPayload(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(engine::UIQuery::Text(rt, "Curtain/Panel/Percentage").value_or(""), "38%");
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    EXPECT_EQ(curtain->animator->GetInteger("EnclosureState"), 1);
    // Disabled, it stops listening.
    curtain->SetEnabled(false);
    Post(DvMessageCenter::LOADING_STATUS_UPDATE, DvPayload("Loading selesai"));
    // The old status stays on screen: disabling stops the updates but does not clear the texts.
    EXPECT_EQ(engine::UIQuery::Text(rt, "Curtain/Panel/Status").value_or(""), "Preparing GameData");
}

}  // namespace
}  // namespace vexor::testing
