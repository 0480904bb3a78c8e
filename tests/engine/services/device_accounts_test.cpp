/*
 * Checks how the account list of a device is loaded from a JSON file, and what happens when the
 * file is absent, incomplete or malformed. Tests write a file into a temporary folder, load it
 * with an optional default account, and then look at both the returned accounts and the log. The
 * rule that emerges is that the default stands in for a missing file but not for one that exists
 * and is unusable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/device_accounts.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using testing::TempFolder;
using testing::WriteText;

// The second entry carries the mark, so taking the first account by mistake would fail. Its
// missing email must come back as an empty string and is not an error.
TEST(DeviceAccounts, ReadsTheListAndTheDeviceMark) {
    TempFolder folder;
    WriteText(folder / "accounts.json", R"({"accounts": [
        {"id": "p1001", "email": "ana@example.org", "displayName": "Ana"},
        {"id": "p2002", "displayName": "Budi", "device": true}]})");
    Log log;
    const auto accounts = LoadDeviceAccounts(folder / "accounts.json", std::nullopt, log);
    ASSERT_EQ(accounts.accounts.size(), 2u);
    // Must stop the test on null, because the next line dereferences the pointer.
    ASSERT_NE(accounts.DeviceAccount(), nullptr);
    EXPECT_EQ(*accounts.DeviceAccount(), (ServiceAccount{"p2002", "", "Budi"}));
    EXPECT_EQ(accounts.Find("p1001")->email, "ana@example.org");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Covers the three outcomes for an absent file: no default gives no account, a valid default
// becomes the device account, and an invalid default is refused with an error.
TEST(DeviceAccounts, MissingFileUsesTheDefaultAccountWhenThereIsOne) {
    TempFolder folder;
    Log log;
    EXPECT_EQ(LoadDeviceAccounts(folder / "none.json", std::nullopt, log).DeviceAccount(), nullptr);
    const ServiceAccount fallback{"dev-1", "dev@example.org", "Dev"};
    const auto accounts = LoadDeviceAccounts(folder / "none.json", fallback, log);
    ASSERT_NE(accounts.DeviceAccount(), nullptr);
    EXPECT_EQ(*accounts.DeviceAccount(), fallback);
    // A default account with an id that could leave the slots folder is refused like a listed one.
    EXPECT_EQ(LoadDeviceAccounts(folder / "none.json", ServiceAccount{"../up", "", ""}, log).DeviceAccount(), nullptr);
    EXPECT_TRUE(log.Contains("default account is invalid", LogLevel::Error));
}

// The file is valid, so its account stays listed, and the default passed in does not step in for
// the missing mark. This is logged as a warning, not an error.
TEST(DeviceAccounts, NoDeviceMarkGivesAccountsButNoDeviceAccount) {
    TempFolder folder;
    WriteText(folder / "accounts.json", R"({"accounts": [{"id": "p1001"}]})");
    Log log;
    const auto accounts = LoadDeviceAccounts(folder / "accounts.json", ServiceAccount{"dev", "", ""}, log);
    EXPECT_EQ(accounts.accounts.size(), 1u);
    EXPECT_EQ(accounts.DeviceAccount(), nullptr);
    EXPECT_TRUE(log.Contains("marks no account", LogLevel::Warning));
}

// One bad entry discards the whole list, even when a valid marked account comes before it, and the
// default is not used either.
TEST(DeviceAccounts, MalformedFileGivesNoAccountAndSaysWhy) {
    struct Case {
        const char* json;
        // Part of the message expected in the log. Entries are counted from 1 there, so a fault in
        // the second account reads "entry 2".
        const char* why;
    };
    // Several cases hold a valid first account or a valid device mark, so the fault named beside
    // them is the one reason to refuse the file. Wrong JSON types, such as a number as id or "yes"
    // as device mark, are refused and not converted.
    const std::vector<Case> cases = {
        {"{", "not JSON"},
        {R"([{"id": "p1"}])", "'accounts' list"},
        {R"({"accounts": {"id": "p1"}})", "'accounts' list"},
        {R"({"accounts": [7]})", "entry 1: not an object"},
        {R"({"accounts": [{"email": "a@b"}]})", "entry 1: 'id'"},
        {R"({"accounts": [{"id": "p1", "device": true}, {"id": "../../etc", "device": false}]})", "entry 2: 'id'"},
        {R"({"accounts": [{"id": "a/b", "device": true}]})", "'id'"},
        {R"({"accounts": [{"id": "..", "device": true}]})", "'id'"},
        {R"({"accounts": [{"id": "", "device": true}]})", "'id'"},
        {R"({"accounts": [{"id": 42, "device": true}]})", "'id'"},
        {R"({"accounts": [{"id": "p1", "device": true}, {"id": "p1"}]})", "listed twice"},
        {R"({"accounts": [{"id": "p1", "device": true}, {"id": "p2", "device": true}]})", "more than one"},
        {R"({"accounts": [{"id": "p1", "device": "yes"}]})", "'device'"},
        {R"({"accounts": [{"id": "p1", "device": true, "email": "no at sign"}]})", "'email'"},
        {R"({"accounts": [{"id": "p1", "device": true, "displayName": 3}]})", "'displayName'"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        WriteText(folder / "accounts.json", c.json);
        // A new log per case, so that a message from an earlier case cannot satisfy the checks.
        Log log;
        const auto accounts = LoadDeviceAccounts(folder / "accounts.json", ServiceAccount{"dev", "", ""}, log);
        EXPECT_TRUE(accounts.accounts.empty()) << c.json;
        EXPECT_EQ(accounts.DeviceAccount(), nullptr) << c.json;
        EXPECT_TRUE(log.Contains(c.why, LogLevel::Error)) << c.json;
        EXPECT_TRUE(log.Contains("no account is used", LogLevel::Error)) << c.json;
    }
}

}  // namespace
}  // namespace engine
