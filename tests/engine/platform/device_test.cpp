/*
 * Drives a Device through requests and settings, then reads back what it kept. Opened URLs are
 * checked in two places, the device's own list and the handler set by the test, so the order of
 * setting the handler and opening matters. The install and integrity checks answer true until a
 * setter changes them.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DeviceTest, RequestsAreRecordedAndHandedToTheFrontEnd) {
    Device device;
    std::vector<std::string> handled;
    int quits = 0;
    EXPECT_TRUE(device.OpenURL("https://store.example/app"));
    device.SetUrlHandler([&](const std::string& url) { handled.push_back(url); });
    device.SetQuitHandler([&] { ++quits; });
    EXPECT_TRUE(device.OpenURL("https://example.org/?a=1&b=2"));
    EXPECT_FALSE(device.OpenURL(""));
    EXPECT_FALSE(device.QuitRequested());
    device.Quit();

    // The first URL was opened before a handler was set, so it is in the list but not in handled.
    EXPECT_EQ(device.OpenedURLs(),
              (std::vector<std::string>{"https://store.example/app", "https://example.org/?a=1&b=2"}));
    EXPECT_EQ(handled, std::vector<std::string>{"https://example.org/?a=1&b=2"});
    EXPECT_TRUE(device.QuitRequested());
    EXPECT_EQ(quits, 1);
}

TEST(DeviceTest, ChecksPassUntilToldOtherwise) {
    Device device;
    EXPECT_TRUE(device.IsAppInstalled("com.example.games"));
    EXPECT_TRUE(device.CheckDeviceIntegrity());
    device.SetAppInstalled("com.example.games", false);
    device.SetIntegrityResult(false);
    EXPECT_FALSE(device.IsAppInstalled("com.example.games"));
    // The answer is kept per package name: turning one off leaves the default for another.
    EXPECT_TRUE(device.IsAppInstalled("com.example.other"));
    EXPECT_FALSE(device.CheckDeviceIntegrity());
    device.SetAppInstalled("com.example.games", true);
    EXPECT_TRUE(device.IsAppInstalled("com.example.games"));
}

}  // namespace
}  // namespace engine
