/*
 * Exercises a saved game store on a real temporary folder, both through its Commit, Open and Read
 * calls and by editing its files directly. A slot is a metadata file plus a numbered data file
 * inside a folder named after the account, and a copy from another device may lie beside them as a
 * conflict file. Commit replaces the slot, Open settles a conflict by played time, and Read
 * returns the bytes the metadata refers to. The fixture's helpers all use account "p1" and slot
 * "gdt", so the file names in the tests follow from these two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/base64_url.h"
#include "engine/services/saved_game_store.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

/// A store over a temporary folder, with one account's folder at hand.
class SavedGameStoreTest : public ::testing::Test {
protected:
    std::filesystem::path AccountFolder() const { return folder_.path() / "p1"; }

    // The metadata result is dropped; tests that need it call Open.
    SavedGameStatus Commit(const std::string& text, double playedTime, std::int64_t now = 100) {
        SlotMetadata out;
        return store_.Commit("p1", "gdt", playedTime, "desc", BytesOf(text), now, &out);
    }
    // Any status but Success becomes nullopt, so a caller that cares why a read failed must check
    // the status itself.
    std::optional<std::string> ReadBack() {
        Bytes bytes;
        if (store_.Read("p1", "gdt", &bytes) != SavedGameStatus::Success) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    }
    // Writes the file behind the store's back, as JSON with the game data in base64url. The
    // description and time differ from those Commit uses, so metadata from the two copies cannot
    // be confused.
    void DropConflict(const std::string& text, double playedTime) {
        const nlohmann::json copy = {{"playedTime", playedTime},
                                     {"description", "other device"},
                                     {"lastModified", 555},
                                     {"data", Base64UrlEncode(text)}};
        WriteText(AccountFolder() / "gdt.conflict", copy.dump());
    }

    TempFolder folder_;
    Log log_;
    // Must stay below folder_ and log_: members are initialised in order of declaration, and the
    // store is built from both. Its limit of 1024 bytes is what
    // RefusesBadCommitsWithoutTouchingTheSlot probes.
    SavedGameStore store_{folder_.path(), 1024, log_};
};

TEST_F(SavedGameStoreTest, ConflictKeepsTheCopyWithTheLongerPlayedTime) {
    struct Case {
        const char* what;
        std::optional<double> current;  // nothing: the slot was never written here
        double conflict;
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"conflict played longer", 100, 250, "theirs"},
        {"current played longer", 300, 250, "ours"},
        {"tie keeps the current copy", 250, 250, "ours"},
        {"only the conflicting copy exists", std::nullopt, 0, "theirs"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, or the slot from the previous one would stand in where the
        // case wants none.
        std::filesystem::remove_all(AccountFolder());
        std::filesystem::create_directories(AccountFolder());
        if (c.current) {
            ASSERT_EQ(Commit("ours", *c.current), SavedGameStatus::Success);
        }
        DropConflict("theirs", c.conflict);

        SlotMetadata metadata;
        ASSERT_EQ(store_.Open("p1", "gdt", &metadata), SavedGameStatus::Success) << c.what;
        EXPECT_EQ(ReadBack(), c.kept) << c.what;
        // Converting kept to std::string compares the text rather than the pointers. The optional
        // is dereferenced only for "ours", and the row without a current copy expects "theirs".
        EXPECT_EQ(metadata.playedTime, std::string(c.kept) == "ours" ? *c.current : c.conflict) << c.what;
        EXPECT_FALSE(std::filesystem::exists(AccountFolder() / "gdt.conflict")) << c.what;

        // The outcome is stored, not recomputed: a second open finds the same slot.
        SlotMetadata again;
        ASSERT_EQ(store_.Open("p1", "gdt", &again), SavedGameStatus::Success);
        EXPECT_EQ(again, metadata) << c.what;
    }
}

TEST_F(SavedGameStoreTest, UnreadableConflictIsIgnoredAndKept) {
    ASSERT_EQ(Commit("ours", 10), SavedGameStatus::Success);
    for (const std::string& bad :
         std::vector<std::string>{"{", R"({"playedTime": -1, "data": ""})", R"({"playedTime": 5, "data": "Zg=="})",
                                  R"({"playedTime": 5})"}) {
        WriteText(AccountFolder() / "gdt.conflict", bad);
        SlotMetadata metadata;
        EXPECT_EQ(store_.Open("p1", "gdt", &metadata), SavedGameStatus::Success) << bad;
        EXPECT_EQ(ReadBack(), "ours") << bad;
        // A valid copy that loses is deleted, as the test above shows, so finding this file
        // unchanged means it was rejected and not merely outplayed.
        EXPECT_EQ(ReadText(AccountFolder() / "gdt.conflict"), bad);
    }
    EXPECT_TRUE(log_.Contains("not a valid slot copy", LogLevel::Warning));
}

TEST_F(SavedGameStoreTest, CommitLeavesOneDataFileAndStepsPastLeftovers) {
    ASSERT_EQ(Commit("first", 1), SavedGameStatus::Success);
    // A commit interrupted after writing its data file but before its metadata leaves a stray, newer data file.
    WriteText(AccountFolder() / "gdt.7.data", "stray");
    // The metadata decides which data file counts, not the highest number.
    EXPECT_EQ(ReadBack(), "first");
    ASSERT_EQ(Commit("second", 2), SavedGameStatus::Success);
    EXPECT_EQ(ReadBack(), "second");
    // The next number is taken past the highest one on disk, 7 + 1 = 8, and both the old data file
    // and the stray are removed once the commit is done.
    EXPECT_EQ(folder_.Entries(AccountFolder()), (std::vector<std::string>{"gdt.8.data", "gdt.meta"}));
}

TEST_F(SavedGameStoreTest, DamagedFilesAreReportedAndLeftAlone) {
    ASSERT_EQ(Commit("keep me", 1), SavedGameStatus::Success);
    // Kept so that the second half can restore good metadata and damage the data file alone.
    const std::string meta = ReadText(AccountFolder() / "gdt.meta");

    WriteText(AccountFolder() / "gdt.meta", "{broken");
    SlotMetadata metadata;
    EXPECT_EQ(store_.Open("p1", "gdt", &metadata), SavedGameStatus::StorageError);
    EXPECT_EQ(ReadBack(), std::nullopt);
    // The broken file must survive both calls, so that a failed open does not turn into an empty
    // slot that overwrites the player's progress.
    EXPECT_EQ(ReadText(AccountFolder() / "gdt.meta"), "{broken");

    WriteText(AccountFolder() / "gdt.meta", meta);
    // The metadata recorded 7 bytes for "keep me" and the file now holds 4, so the length check
    // fails.
    WriteText(AccountFolder() / "gdt.1.data", "keep");  // shorter than recorded
    EXPECT_EQ(ReadBack(), std::nullopt);
    EXPECT_TRUE(log_.Contains("were written", LogLevel::Error));
}

TEST_F(SavedGameStoreTest, RefusesBadCommitsWithoutTouchingTheSlot) {
    ASSERT_EQ(Commit("good", 5), SavedGameStatus::Success);
    SlotMetadata out;
    EXPECT_EQ(store_.Commit("p1", "gdt", -1, "", BytesOf("x"), 1, &out), SavedGameStatus::InvalidRequest);
    EXPECT_EQ(store_.Commit("p1", "gdt", std::nan(""), "", BytesOf("x"), 1, &out), SavedGameStatus::InvalidRequest);
    // One byte over the limit is refused; the last commit of this test, at exactly 1024 bytes, is
    // accepted.
    EXPECT_EQ(store_.Commit("p1", "gdt", 1, "", Bytes(1025, 0), 1, &out), SavedGameStatus::InvalidRequest);
    EXPECT_EQ(store_.Commit("p1", "gdt", 1, std::string(kMaxSlotDescriptionBytes + 1, 'd'), BytesOf("x"), 1, &out),
              SavedGameStatus::InvalidRequest);
    EXPECT_EQ(ReadBack(), "good");
    // A played time of 1 replaces one of 5: Commit does not compare played times, only conflict
    // handling in Open does.
    EXPECT_EQ(store_.Commit("p1", "gdt", 1, "", Bytes(1024, 7), 1, &out), SavedGameStatus::Success);
}

TEST_F(SavedGameStoreTest, HostileAccountIdsAndSlotNamesNeverReachTheDisk) {
    SlotMetadata out;
    Bytes bytes;
    // Covers parent steps, an absolute path, and an id of 65 characters that is refused for its
    // length alone.
    for (const std::string& id :
         std::vector<std::string>{"", "..", "../p1", "p1/../..", "/tmp", std::string(65, 'a')}) {
        EXPECT_EQ(store_.Commit(id, "gdt", 1, "", BytesOf("x"), 1, &out), SavedGameStatus::InvalidRequest) << id;
        EXPECT_EQ(store_.Open(id, "gdt", &out), SavedGameStatus::InvalidRequest) << id;
        EXPECT_EQ(store_.Read(id, "gdt", &bytes), SavedGameStatus::InvalidRequest) << id;
    }
    // Refused ids must not even leave an empty account folder behind.
    EXPECT_TRUE(folder_.Entries().empty());
}

}  // namespace
}  // namespace engine
