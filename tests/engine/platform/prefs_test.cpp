/*
 * Checks a key-value store kept in a JSON file, mostly by writing through one Prefs and reading
 * through another opened on the same path, so that the answer comes from disk and not from memory.
 * The other tests place a damaged or odd file first, or block the folder, and look at three
 * outcomes: the values, the log and the folder's entries. The fixture shares one log and one
 * calendar among the instances, and the calendar's set time makes the names of files kept aside
 * predictable.
 */
#include "engine/platform/prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

class PrefsTest : public ::testing::Test {
protected:
    // This time becomes the suffix 20240506-070809 in the names the tests expect.
    PrefsTest() { calendar.SetNow(DateTime(2024, 5, 6, 7, 8, 9)); }

    // Each call loads the file anew, so a second call sees what the first instance saved.
    std::unique_ptr<Prefs> Open() { return std::make_unique<Prefs>(file, log, calendar); }

    // Members are initialised in the order declared: file is built from folder and calendar from
    // clock, so those two have to stay first in their pairs.
    TempFolder folder;
    std::filesystem::path file = folder / "prefs.json";
    Log log;
    ManualClock clock;
    Calendar calendar{clock};
};

TEST_F(PrefsTest, ValuesLastAcrossAFreshInstance) {
    {
        auto prefs = Open();
        EXPECT_FALSE(std::filesystem::exists(file)) << "a missing file stays missing until something is set";
        prefs->SetInt("FirstTimeInstall", 0);
        prefs->SetInt("min", std::numeric_limits<int>::min());
        prefs->SetFloat("volume", 0.1f);
        prefs->SetFloat("tiny", -1.5e-38f);
        prefs->SetString("LastRefillData", "2024-05-06");
        prefs->SetString("odd \"key\"\n", "Hari ini \"kamu\"\n\tsudah ✓");
        prefs->SetString("empty", "");
        prefs->SetInt("gone", 7);
        prefs->DeleteKey("gone");
        EXPECT_TRUE(prefs->Persisted());
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("FirstTimeInstall", 1), 0);
    EXPECT_EQ(prefs->GetInt("min"), std::numeric_limits<int>::min());
    // Compared exactly: the number written to the file needs enough digits to give back the same
    // float.
    EXPECT_EQ(prefs->GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs->GetFloat("tiny"), -1.5e-38f);
    EXPECT_EQ(prefs->GetString("LastRefillData"), "2024-05-06");
    EXPECT_EQ(prefs->GetString("odd \"key\"\n"), "Hari ini \"kamu\"\n\tsudah ✓");
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_FALSE(prefs->HasKey("gone"));
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);

    prefs->DeleteAll();
    // Read through a new instance while prefs is still alive, so the deletion has to be on disk
    // already and cannot wait for a destructor.
    EXPECT_FALSE(Open()->HasKey("FirstTimeInstall"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"prefs.json"}) << "no temporary file is left behind";
}

TEST_F(PrefsTest, WrongTypeAnswersTheDefault) {
    auto prefs = Open();
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 2.5f);
    prefs->SetString("s", "text");
    // Types are not converted: the int 5 is not read as 5.0f, the caller gets its own default.
    EXPECT_EQ(prefs->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetString("i", "none"), "none");
    EXPECT_EQ(prefs->GetInt("f", -1), -1);
    EXPECT_EQ(prefs->GetInt("s", -1), -1);
    EXPECT_EQ(prefs->GetInt("missing", 1), 1);

    // One value per key: setting another type replaces the old value.
    prefs->SetString("i", "now text");
    EXPECT_EQ(prefs->GetInt("i", -1), -1);
    EXPECT_EQ(Open()->GetString("i"), "now text");
}

TEST_F(PrefsTest, UnreadableFileIsKeptAsideAndLogged) {
    // Covers broken syntax, valid JSON whose top level is not an object, an empty file, text after
    // the closing brace, and a byte that is not valid UTF-8.
    const std::string contents[] = {"{not json",
                                    "[1, 2]",
                                    "\"text\"",
                                    "",
                                    "{\"int\": {\"a\": 1}} trailing",
                                    std::string("{\"string\": {\"a\": \"\xff\"}}")};
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        // The previous round left prefs.json and a file kept aside. As the time stands still, that
        // old name would be taken and the new one would differ from the one expected below.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directory(folder.path());
        log.Clear();
        WriteText(file, content);

        auto prefs = Open();
        EXPECT_FALSE(prefs->HasKey("a"));
        EXPECT_TRUE(log.Contains("prefs.json.unreadable-20240506-070809", LogLevel::Error));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"prefs.json.unreadable-20240506-070809"});
        EXPECT_EQ(ReadText(folder / "prefs.json.unreadable-20240506-070809"), content);

        prefs->SetInt("a", 1);
        EXPECT_EQ(Open()->GetInt("a"), 1) << "the store is usable again after keeping the file aside";
    }

    // A second unreadable file within the same second does not replace the first one kept aside.
    WriteText(file, "{broken");
    Open();
    EXPECT_EQ(ReadText(folder / "prefs.json.unreadable-20240506-070809-2"), "{broken");
}

TEST_F(PrefsTest, EntriesOfTheWrongJsonTypeAreDroppedWithAWarning) {
    // 5000000000 is above the int maximum of 2147483647 and 1e300 is above the float maximum of
    // about 3.4e38, so both are dropped, while -2147483648 just fits. A whole number is accepted
    // as a float. "ok" stands under both int and string, and the int is the one kept.
    WriteText(file, R"({
        "int": {"ok": 1, "text": "1", "fraction": 1.5, "big": 5000000000, "neg": -2147483648, "bool": true},
        "float": {"f": 1.5, "whole": 2, "text": "1.5", "huge": 1e300, "null": null},
        "string": {"s": "v", "number": 3, "ok": "again"},
        "colour": {"x": 1},
        "float_typo": 3
    })");
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("ok"), 1);
    EXPECT_EQ(prefs->GetInt("neg"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs->GetFloat("f"), 1.5f);
    EXPECT_EQ(prefs->GetFloat("whole"), 2.0f);
    EXPECT_EQ(prefs->GetString("s"), "v");
    for (const char* dropped : {"text", "fraction", "big", "bool", "huge", "null", "number", "x"})
        EXPECT_FALSE(prefs->HasKey(dropped)) << dropped;
    // "ok" is warned about although the key exists, because its second entry was dropped.
    for (const char* warned : {"\"text\"", "\"fraction\"", "\"big\"", "\"bool\"", "\"huge\"", "\"null\"", "\"number\"",
                               "\"ok\"", "\"colour\"", "\"float_typo\""})
        EXPECT_TRUE(log.Contains(warned, LogLevel::Warning)) << warned;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PrefsTest, FailedWriteKeepsTheValueInMemoryAndSaysSo) {
    WriteText(folder / "blocker", "a file where the prefs folder should be");
    // The parent of prefs.json is a regular file, so neither the folder nor the file can be
    // created.
    Prefs prefs(folder / "blocker" / "prefs.json", log, calendar);
    prefs.SetInt("FirstTimeInstall", 0);
    EXPECT_EQ(prefs.GetInt("FirstTimeInstall", 1), 0);
    EXPECT_FALSE(prefs.Persisted());
    EXPECT_TRUE(log.Contains("prefs: cannot save", LogLevel::Error));
    EXPECT_EQ(ReadText(folder / "blocker"), "a file where the prefs folder should be");
}

TEST_F(PrefsTest, MissingFolderIsCreated) {
    Prefs prefs(folder / "a" / "b" / "prefs.json", log, calendar);
    prefs.SetString("k", "v");
    EXPECT_TRUE(prefs.Persisted());
    EXPECT_EQ(Prefs(folder / "a" / "b" / "prefs.json", log, calendar).GetString("k"), "v");
}

TEST_F(PrefsTest, ValuesJsonCannotHoldAreRefused) {
    auto prefs = Open();
    prefs->SetFloat("nan", std::nanf(""));
    prefs->SetFloat("inf", std::numeric_limits<float>::infinity());
    // 0xc3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. JSON text has to be valid
    // Unicode, and it has no form for NaN or infinity either.
    prefs->SetString("bytes", "\xc3\x28");
    prefs->SetInt("\xff", 1);
    EXPECT_FALSE(prefs->HasKey("nan"));
    EXPECT_FALSE(prefs->HasKey("inf"));
    EXPECT_FALSE(prefs->HasKey("bytes"));
    EXPECT_FALSE(prefs->HasKey("\xff"));
    // One warning for each of the four refused calls, the last of them for its key and not its
    // value.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}

}  // namespace
}  // namespace engine
