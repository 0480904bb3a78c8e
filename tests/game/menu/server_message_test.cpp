/*
 * Follows a server message from its JSON asset to the window in the main menu. The text is parsed
 * or refused, the result is looked up among the loaded assets, its date is weighed against the
 * last one seen, and the window finally shows it after a notification. The notification center is
 * shared by the whole process, so the window test resets it before building the window and again
 * at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/menu/main_menu_server_info_behaviour.h"
#include "game/menu/server_message_data_so.h"

namespace vexor::testing {
namespace {

// The broken cases below are made from this text by exact replacement, so its spacing and spelling
// must stay in step with the strings they search for.
const char* kValid = R"({"showServerMessage": true, "messageDate": "2026-12-20", "hasImg": true,
    "serverInfoText": "<size=+5>Promo</size>", "serverInfoImage": "PROMO_PIC",
    "serverInfoTextPos": [10, 20, 0], "serverInfoTextSize": [600, 300, 0],
    "serverInfoImgPos": [-5, 40, 0], "serverInfoImgSize": [200, 100, 0]})";

TEST(ServerMessageData, ReadsTheAssetAndRefusesBrokenOnes) {
    std::string error;
    const auto message = ServerMessageDataSO::FromJson(kValid, &error);
    ASSERT_TRUE(message) << error;
    EXPECT_TRUE(message->hasImg);
    EXPECT_EQ(message->serverInfoImage, "PROMO_PIC");
    EXPECT_EQ(message->serverInfoImgSize.x, 200);

    struct Case {
        const char* name;
        std::string json;
        const char* fault;
    };
    const std::string valid = kValid;
    // Swaps the first occurrence of `from` in a fresh copy, so each case has exactly one fault. If
    // `from` does not occur, `find` returns npos and `replace` throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string json = valid;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    const Case cases[] = {
        {"not JSON", "{", "not a JSON object"},
        {"a date that is none", replaced("2026-12-20", "besok"), "is not a date"},
        {"a picture without a key", replaced("\"PROMO_PIC\"", "\"\""), "names no picture"},
        {"a short vector", replaced("[10, 20, 0]", "[10, 20]"), "serverInfoTextPos"},
        {"a flag as text", replaced("\"hasImg\": true", "\"hasImg\": \"ya\""), "hasImg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each time, so that the text of an earlier case can't satisfy the check for this
        // one.
        error.clear();
        EXPECT_FALSE(ServerMessageDataSO::FromJson(c.json, &error));
        EXPECT_THAT(error, ::testing::HasSubstr(c.fault));
    }
}

// The chosen overload decides `hasImg`: the long form with a picture key sets it, and the short
// form clears it even on an object that had a picture before. In the long form the third vector is
// the picture's position, hence the y of 6.
TEST(ServerMessageData, TheAuthoringFormsSetThePictureFlag) {
    ServerMessageDataSO message;
    message.SaveData(true, "2026-12-01", "teks", "PIC", {1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0});
    EXPECT_TRUE(message.hasImg);
    EXPECT_EQ(message.serverInfoImgPos.y, 6);
    message.SaveData(false, "2026-12-02", "lain", {1, 2, 0}, {3, 4, 0});
    EXPECT_FALSE(message.hasImg);
    EXPECT_FALSE(message.showServerMessage);
    EXPECT_EQ(message.serverInfoText, "lain");
}

// An active message is shown once its date has come, unless a readable seen date is the same or
// later. With today being the 22nd, a message of the 22nd is shown if the 21st was seen last, but
// one of the 25th still waits. A seen date that can't be read counts as none.
TEST(ServerMessageData, ShownOncePerNewDate) {
    // The afternoon hour shows that a message dated today is already due, whatever the time.
    const engine::DateTime today(2026, 12, 22, 15, 30);
    struct Case {
        bool active;
        const char* date;
        const char* seen;
        bool shown;
    };
    const Case cases[] = {
        {true, "2026-12-20", "", true},             // never seen
        {true, "2026-12-20", "   ", true},          // blank
        {true, "2026-12-20", "rusak", true},        // unreadable: as never seen
        {true, "2026-12-21", "2026-12-22", false},  // dated yesterday, already shown today
        {true, "2026-12-22", "2026-12-22", false},  // same date as the seen one
        {true, "2026-12-22", "2026-12-21", true},   // later than the seen one
        {true, "2026-12-25", "2026-12-21", false},  // its date has not come yet
        {false, "2026-12-22", "", false},           // inactive
        {false, "2026-12-22", "2026-01-01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " seen " + c.seen);
        ServerMessageDataSO message;
        message.SaveData(c.active, c.date, "teks", {}, {});
        EXPECT_EQ(ShouldShowServerMessage(message, c.seen, today), c.shown);
    }
}

// A message may be stored as the decoded type or as a plain data asset that carries a type name
// and JSON, and both give the same result. Failures return nothing and tell an absent asset from
// one of the wrong type.
TEST(ServerMessageData, FoundTypedOrAsPlainDataAndMissingOnesAreExplained) {
    std::map<std::string, engine::Asset, std::less<>> loaded;
    std::string error;
    EXPECT_FALSE(FindServerMessage(loaded, "ServerMessageData", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("is not loaded"));

    loaded["ServerMessageData"] = engine::Asset::Of<engine::DataAsset>(
        "data", std::make_shared<const engine::DataAsset>(engine::DataAsset{"ServerMessageDataSO", kValid}));
    ASSERT_TRUE(FindServerMessage(loaded, "ServerMessageData", &error)) << error;
    // Replaces the plain asset under the same key with the decoded one, so the next lookup can
    // only succeed through the typed form.
    loaded["ServerMessageData"] = *ServerMessageDataSO::Decode(kValid, error);
    EXPECT_EQ(FindServerMessage(loaded, "ServerMessageData")->serverInfoImage, "PROMO_PIC");
    // The type name is what counts here: this is a plain data asset like the first, but it names
    // another type.
    loaded["ServerMessageData"] = engine::Asset::Of<engine::DataAsset>(
        "data", std::make_shared<const engine::DataAsset>(engine::DataAsset{"GameDataSO", "{}"}));
    EXPECT_FALSE(FindServerMessage(loaded, "ServerMessageData", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("is not a ServerMessageDataSO"));
}

TEST(MainMenuServerInfo, ShowsTheTextAndPictureInTheirBoxes) {
    // Observers left by an earlier test would still be called, so the center is emptied before the
    // window starts listening.
    DvNotificationCenter::instance().Reset();
    engine::Runtime rt;
    MainMenuServerInfoBehaviour::Build(rt, nullptr);
    // Wraps the message in the record the window expects. The checks follow each post without
    // stepping a frame, so the window has to be filled in by the time the post returns.
    auto post = [](const ServerMessageDataSO& m) {
        DvNotificationCenter::instance().PostNotification(
            DvMessageCenter::INFOWINDOW_SERVER_INFO, nullptr,
            DvPayload::Record(std::make_shared<ServerInfoData>(ServerInfoData::From(m))));
    };
    post(*ServerMessageDataSO::FromJson(kValid));
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Window"));
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Curtain"));
    EXPECT_EQ(engine::UIQuery::Text(rt, "ServerInfoWindow/Window/Text"), "<size=+5>Promo</size>");
    auto* textBox = engine::UIQuery::Find<engine::UIRect>(rt, "ServerInfoWindow/Window/Text");
    EXPECT_EQ(textBox->anchoredPosition().x, 10);
    EXPECT_EQ(textBox->sizeDelta().y, 300);
    EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, "ServerInfoWindow/Window/Picture")->sprite(), "PROMO_PIC");
    EXPECT_EQ(engine::UIQuery::Find<engine::UIRect>(rt, "ServerInfoWindow/Window/Picture")->sizeDelta().x, 200);

    // Closing must take away the curtain as well as the window.
    ASSERT_TRUE(engine::UIQuery::Press(rt, "ServerInfoWindow/Window/Close"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Window"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Curtain"));

    // Posted second on purpose: the same window still holds the picture of the first message and
    // must hide it when the new one has none.
    ServerMessageDataSO plain;
    plain.SaveData(true, "2026-12-01", "Tanpa gambar", {0, 0, 0}, {400, 200, 0});
    post(plain);
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Window"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "ServerInfoWindow/Window/Picture"));
    EXPECT_EQ(engine::UIQuery::Text(rt, "ServerInfoWindow/Window/Text"), "Tanpa gambar");
    DvNotificationCenter::instance().Reset();
}

}  // namespace
}  // namespace vexor::testing
