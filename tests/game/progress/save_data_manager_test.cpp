/*
 * Tests saving and loading end to end: the local file, its cloud copy and the conversion between
 * the stored record and the player. The fixture supplies a manager, a private folder, a log and
 * simulated game services, and most tests place a file or a cloud slot, call the manager and then
 * look at the disk and the log. Cloud work finishes only while frames run, so those tests step
 * frames before they check anything. Two conversion tests need no fixture and cover older versions
 * and date texts. The last test kills a saving process to check that the file stays readable.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/platform/file_io.h"
#include "game/progress/character_list.h"
#include "game/progress/dv_game_save_manager.h"
#include "game/progress/save_conversion.h"
#include "tests/game/progress/save_test_support.h"

namespace vexor::test {
namespace {

// A failed read looks the same as an empty file. Decoding the result then fails, which is how the
// tests notice it.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    auto bytes = engine::ReadFile(path, 1 << 24);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the manager looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(SaveFixture, FirstStartCreatesANewRecordWithThreeStarters) {
    auto record = manager->LoadOrCreateData();
    ASSERT_TRUE(record);
    EXPECT_TRUE(rt.log().Contains("file not found, creating"));
    ASSERT_TRUE(std::filesystem::exists(SavePath()));
    const PlayerData player = PlayerDataFromSave(*record, &rt.log());
    // Starters begin with 1 energy and everyone else with 0, so the sum of 3 counts the starters.
    int withEnergy = 0;
    for (const auto& [cid, data] : player.kivetsDatas)
        withEnergy += data.energy;
    EXPECT_EQ(withEnergy, 3);
    EXPECT_EQ(player.VexorGetEnergy("VXR_UNIT_A"), 1);
    EXPECT_TRUE(player.mainMapData[0].mapUnlocked);
    EXPECT_FALSE(player.mainMapData[1].mapUnlocked);
    // Read back from the file it wrote.
    auto again = manager->LoadOrCreateData();
    EXPECT_TRUE(rt.log().Contains("file found, loading"));
    // The second load takes the record from disk, so equality shows that writing and reading lose
    // nothing.
    EXPECT_EQ(again, record);
}

TEST_F(SaveFixture, EmptyFileIsReplacedByANewRecord) {
    // A file of size 0 is handled as having no record, not as a damaged one, so a new record takes
    // its place.
    WriteText(SavePath(), "");
    ASSERT_TRUE(manager->LoadOrCreateData());
    EXPECT_TRUE(rt.log().Contains("file found, but size is 0 so create New FileSave"));
    EXPECT_GT(std::filesystem::file_size(SavePath()), 0u);
}

TEST_F(SaveFixture, UnreadableFileIsKeptAsideNotLost) {
    WriteText(SavePath(), "this is not a save record");
    ASSERT_TRUE(manager->LoadOrCreateData());
    // The suffix is the fixture's clock at the moment of loading, 2026-12-22 09:00:00.
    const auto aside = folder / "private" / "gdt.dv.unreadable-20261222-090000";
    ASSERT_TRUE(std::filesystem::exists(aside));
    std::ifstream in(aside);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "this is not a save record");
    EXPECT_TRUE(rt.log().Contains("kept as", engine::LogLevel::Error));
    // After the bad file is moved aside, a new readable record stands under the usual name.
    EXPECT_TRUE(DecodeSaveData(ReadAll(SavePath())));
    // Told once, naming the file once (as the start of the name it was kept under).
    std::vector<std::string> errors;
    for (const engine::LogLine& line : rt.log().Lines())
        if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    // A second error line for the same file would fail here, so the layers below must leave the
    // report to one place.
    ASSERT_EQ(errors.size(), 1u);
    const std::string path = SavePath();
    // Equal first and last positions rule out a second mention of the path in the line.
    EXPECT_EQ(errors[0].find(path), errors[0].rfind(path)) << errors[0];
}

TEST_F(SaveFixture, BytesAfterTheEndRecordAreReadPastWithAWarning) {
    auto bytes = EncodeSaveData(manager->NewRecord());
    // Decoded before the tail is added, which gives the record that the longer file must still
    // produce.
    const auto record = DecodeSaveData(bytes);
    // Four bytes, matching the count in the expected warning. The extra data costs a warning but
    // not the record.
    bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
    std::filesystem::create_directories(folder / "private");
    std::ofstream(SavePath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto loaded = manager->LoadOrCreateData();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, *record.record);
    EXPECT_TRUE(rt.log().Contains("has 4 bytes after its end record", engine::LogLevel::Warning));
}

TEST_F(SaveFixture, ASuccessfulSaveRemovesTemporariesThatAKillLeftBehind) {
    std::filesystem::create_directories(folder / "private");
    // The cleanup goes by the save file's own name. This one begins with a dot and gdt.dv, while
    // the other belongs to a different save and must survive.
    const auto stale = folder / "private" / ".gdt.dv.tmp-Ab12Cd";
    const auto unrelated = folder / "private" / ".other.dv.tmp-Ab12Cd";
    WriteText(stale.string(), "half a save");
    WriteText(unrelated.string(), "somebody else's");
    SaveData record = manager->NewRecord();
    manager->SaveData(record);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
    EXPECT_TRUE(DecodeSaveData(ReadAll(SavePath())));
}

TEST_F(SaveFixture, SaveStampsTheManagersVersionAndProgressSurvives) {
    // Saves are stamped with this number, whatever version the record carried before. Being above
    // 3, it also keeps the loader from applying its rules for older versions.
    manager->saveDataVersion = 5;
    PlayerData player = PlayerDataFromSave(*manager->LoadOrCreateData(), &rt.log());
    player.MapSetBossStar(2, 2, 3);
    player.playerName = "Budi & Sari";
    // The time includes 345 milliseconds, so the check after loading also proves that the stored
    // text keeps fractions of a second.
    player.VexorSetUnlocked("CHR_GILANG", true, engine::DateTime(2026, 12, 21, 17, 45, 12, 345));
    // Progress travels from player to record to file and back again, so a field dropped in either
    // conversion fails one of the checks below.
    SaveData save = ProcessedSaveData(player, &rt.log());
    manager->SaveData(save);
    EXPECT_TRUE(rt.log().Contains("local save done"));
    const auto loaded = manager->LoadOrCreateData();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->_saveVersion, 5);
    EXPECT_EQ(loaded->_saveTimeStamp, engine::DateTime(2026, 12, 22, 9, 0).ToStoredText());
    const PlayerData back = PlayerDataFromSave(*loaded, &rt.log());
    EXPECT_EQ(back.mainMapData[2].bosBattleStar03, 3);
    EXPECT_EQ(back.playerName, "Budi & Sari");
    EXPECT_EQ(back.VexorGetLastScan("CHR_GILANG"), engine::DateTime(2026, 12, 21, 17, 45, 12, 345));
    EXPECT_EQ(back.VexorGetEnergy("CHR_GILANG"), 3);
}

TEST_F(SaveFixture, SignedOutSavesOnlyTheLocalFile) {
    SaveData save = *manager->LoadOrCreateData();
    manager->SaveData(save);
    // Gives an upload the chance to start. Without these frames the two checks below would pass
    // even if one were waiting.
    Frames();
    EXPECT_FALSE(rt.log().Contains("uploading to GPG"));
    EXPECT_FALSE(std::filesystem::exists(services->SlotsFolder()));
}

TEST_F(SaveFixture, SignedInSaveUploadsAndPlayedTimeGrowsOnlyBySinceTheLastCommit) {
    // Uploads need a signed-in account, so this comes before the first save.
    SignIn();
    SaveData save = *manager->LoadOrCreateData();
    for (int i = 0; i < 60; ++i)
        rt.Step(1.0);  // A minute of play.
    manager->SaveData(save);
    // Lets the first upload finish, so that the second save finds a committed played time to add
    // to.
    Frames();
    EXPECT_TRUE(rt.log().Contains("gpg save done"));
    EXPECT_TRUE(rt.log().Contains("GPG SAVE SUCCESS"));
    for (int i = 0; i < 30; ++i)
        rt.Step(1.0);
    manager->SaveData(save);
    Frames();
    engine::SlotMetadata slot;
    std::vector<std::uint8_t> cloud;
    // Reading needs the metadata that opening delivers, so it is started inside the first
    // callback. Both callbacks write to locals of this test, which is why the frames below must
    // run before it ends.
    services->OpenSavedGame("gdt", [&](engine::SavedGameStatus, const engine::SlotMetadata& m) {
        slot = m;
        services->ReadSavedGame(m, [&](engine::SavedGameStatus, const std::vector<std::uint8_t>& b) { cloud = b; });
    });
    Frames();
    // The slot holds the same bytes as the local file, not a separately encoded record.
    EXPECT_EQ(cloud, ReadAll(SavePath()));
    const double played = rt.time().realtimeSinceStartup;
    // The uptime is read after more frames have passed since the commit, so the stored time is
    // slightly lower. The tolerance covers the remaining difference.
    EXPECT_NEAR(slot.playedTime, played - 3.0 / 60, 0.2);  // Not the 60 + 90 s of summing the uptime twice.
    // Only the date is compared, leaving the rest of the description free.
    EXPECT_TRUE(slot.description.starts_with("Saved game at 2026-12-22 "));
}

class CloudDownloads : public SaveFixture {
protected:
    /// A record of player "FromCloud" in the signed-in account's slot, as an earlier install left it; its bytes.
    std::vector<std::uint8_t> SeedCloudSlot() {
        SaveData cloudRecord = manager->NewRecord();
        cloudRecord._playerName = "FromCloud";
        const auto bytes = EncodeSaveData(cloudRecord);
        // Committing needs the metadata of an opened slot, so it happens inside the callback. The
        // account must already be signed in when this is called.
        services->OpenSavedGame("gdt", [&](engine::SavedGameStatus, const engine::SlotMetadata& m) {
            services->CommitSavedGame(m, 10, "seed", bytes,
                                      [](engine::SavedGameStatus, const engine::SlotMetadata&) {});
        });
        // The callback refers to the local bytes, so it has to run before this function returns
        // them.
        Frames();
        return bytes;
    }
};

TEST_F(CloudDownloads, FirstStartDownloadWritesBothFilesAndPostsOne) {
    SignIn();
    const auto bytes = SeedCloudSlot();
    manager->LoadOpenSaveData();
    Frames(4);
    // One entry means the result was posted a single time, and 1 reports success.
    EXPECT_EQ(gpgDone, std::vector<int>{1});
    EXPECT_TRUE(rt.log().Contains("Success LOAD GOOGLE DATA SAVE"));
    // The downloaded bytes are stored as they came, without being decoded and written again.
    EXPECT_EQ(ReadAll(SavePath()), bytes);
    EXPECT_EQ(ReadAll(folder / "private" / SaveDataManager::kDebugCopyFile), bytes);
}

TEST_F(CloudDownloads, OnlyTheFirstStartDownloadKeepsADebugCopy) {
    SignIn();
    const auto bytes = SeedCloudSlot();
    // Same slot and same result as the first-start download. The one difference checked here is
    // that no debug copy appears.
    manager->DownloadSaveDataFromGPG();
    Frames(4);
    EXPECT_EQ(gpgDone, std::vector<int>{1});
    EXPECT_EQ(ReadAll(SavePath()), bytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "private" / SaveDataManager::kDebugCopyFile));
}

TEST_F(SaveFixture, DownloadsAnswerZeroWhenNothingCanBeFetched) {
    manager->LoadOpenSaveData();  // Signed out.
    EXPECT_TRUE(rt.log().Contains("You not login google!"));
    // This only decides how a later sign-in would end. Nobody signs in, so the next download still
    // fails.
    services->SetSignInOutcome(engine::SignInStatus::Success);
    manager->DownloadSaveDataFromGPG();  // Signed out: the slot does not open.
    Frames(4);
    // One 0 for each of the two requests: a caller waiting for an answer gets one even when
    // nothing was fetched.
    EXPECT_EQ(gpgDone, (std::vector<int>{0, 0}));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(SaveFixture, LoginDownloadOfANeverWrittenSlotLeadsToANewGame) {
    SignIn();
    manager->DownloadSaveDataFromGPG();
    Frames(4);
    // A slot that was never written still counts as a successful download, but it leaves a local
    // file of 0 bytes. The next load finds that size and creates a new record.
    EXPECT_EQ(gpgDone, std::vector<int>{1});
    EXPECT_EQ(std::filesystem::file_size(SavePath()), 0u);
    EXPECT_TRUE(manager->LoadOrCreateData());
    EXPECT_TRUE(rt.log().Contains("size is 0"));
}

TEST(SaveConversion, VersionRulesForContestantFlagAndGymPlays) {
    struct Case {
        int version;
        bool contestant;
        int gymEnergy;
    };
    // Version 1 drops the contestant flag, and versions 2 and up keep it. Gym plays are taken from
    // the file only from version 4 on, and earlier versions get 3.
    for (const Case c : {Case{1, false, 3}, Case{2, true, 3}, Case{3, true, 3}, Case{4, true, 1}}) {
        SaveData save = SaveData::New(CharacterList::Builtin().ids(), engine::DateTime::Zero().ToStoredText(),
                                      engine::DateTime::Zero().ToStoredText());
        save._saveVersion = c.version;
        save._registerAsContestant = true;
        // Stored as 1 so that a replaced value, 3, can be told from one that was read.
        for (auto& g : save._vexorGYM)
            g = 1;
        const PlayerData player = PlayerDataFromSave(save, nullptr);
        EXPECT_EQ(player.registerAsContestant, c.contestant) << "version " << c.version;
        EXPECT_EQ(player.VexorGetGymEnergy("VXR_ECHO"), c.gymEnergy) << "version " << c.version;
    }
}

/// Saves written by the game's earlier releases carry .NET culture texts: their scan dates and stamp survive the
/// load, and the next save writes them in our own form.
TEST(SaveConversion, CultureStampsOfOldSavesKeepTheirDates) {
    SaveData save =
        SaveData::New(CharacterList::Builtin().ids(), "5/1/2024 10:00:00 AM", engine::DateTime::Zero().ToStoredText());
    // The first text could be a date in either order and must come out as January 5. In the
    // second, 13 cannot be a month.
    save._lastScanned[0] = "01/05/2024 22:15:00";   // invariant: month first
    save._lastScanned[1] = "13/05/2024 09.30.05";   // Indonesian: day first
    save._lastScanned[2] = "1/1/0001 12:00:00 AM";  // the zero date, as en-US writes it
    save._lastScanned[3] = "2024-05-13 09:30:05.0000000";
    const PlayerData player = PlayerDataFromSave(save, nullptr);
    // The save stamp also reads month first: 5/1/2024 is May 1, not January 5.
    EXPECT_EQ(player.saveTimeStamp, engine::DateTime(2024, 5, 1, 10, 0, 0));
    // Entries keep the order of the ids, so index i here belongs to the i-th stored scan text.
    const auto scan = [&](std::size_t i) { return player.kivetsDatas[i].second.last_scan; };
    EXPECT_EQ(scan(0), engine::DateTime(2024, 1, 5, 22, 15, 0));
    EXPECT_EQ(scan(1), engine::DateTime(2024, 5, 13, 9, 30, 5));
    EXPECT_EQ(scan(2), engine::DateTime::Zero());
    EXPECT_EQ(scan(3), engine::DateTime(2024, 5, 13, 9, 30, 5));
    // Whatever form a date was read in, it is written in a single one with seven fraction digits.
    const SaveData written = ProcessedSaveData(player, nullptr);
    EXPECT_EQ(written._lastScanned[0], "2024-01-05 22:15:00.0000000");
    EXPECT_EQ(written._lastScanned[1], "2024-05-13 09:30:05.0000000");
}

TEST_F(SaveFixture, GameSaveManagerStaysInsideItsFolder) {
    auto& folders = rt.Service<engine::DataFolders>();
    const SaveData record = manager->NewRecord();
    EXPECT_TRUE(DvGameSaveManager::Save(folders, rt.log(), "slot1", record));
    const auto path = (folder / "private" / "savedata" / "slot1").string();
    // Saving takes a slot name and finds the folder itself, while loading takes the full path.
    EXPECT_EQ(DvGameSaveManager::Load(rt.log(), path), record);
    // From inside savedata, "../gdt.dv" would reach the manager's own save file. The check after
    // the loop confirms that nothing was written there.
    for (const char* bad : {"", "..", "../gdt.dv", "a/b", "/etc/passwd", "x\\y"})
        EXPECT_FALSE(DvGameSaveManager::Save(folders, rt.log(), bad, record)) << bad;
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_FALSE(DvGameSaveManager::Load(rt.log(), (folder / "none").string()));
    // A missing file is an ordinary answer and logs nothing. This has to come before the garbage
    // file is loaded, because that does write the message.
    EXPECT_FALSE(rt.log().Contains("failed to load save data at"));
    WriteText(folder / "garbage", "garbage");
    EXPECT_FALSE(DvGameSaveManager::Load(rt.log(), (folder / "garbage").string()));
    EXPECT_TRUE(rt.log().Contains("failed to load save data at " + (folder / "garbage").string()));
}

// A process killed at any moment while saving leaves a file that still reads as a record.
TEST_F(SaveFixture, KilledWhileSavingAlwaysLeavesAReadableFile) {
    // Puts a complete record on disk before the first fork, so a child killed before it saves
    // anything still leaves a readable file.
    SaveData save = *manager->LoadOrCreateData();
    // A fixed seed repeats the same list of delays on each run, between 0.2 and 20 milliseconds.
    std::mt19937 random(7);
    for (int trial = 0; trial < 25; ++trial) {
        // The child works on its own copy of the manager and record but writes to the same file as
        // the parent.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Has no end, so the child never returns into the test framework and runs until it is
            // killed.
            for (int i = 0;; ++i) {
                save._playerAge = i;
                // The length cycles from 0 to 299, so the size changes from save to save and a mix
                // of old and new bytes would be likely to fail decoding.
                save._playerName = std::string(static_cast<std::size_t>(i % 300), 'x');
                manager->SaveData(save);
            }
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(200, 20000)(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it has stopped writing before the file is read and the
        // next trial starts.
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto decoded = DecodeSaveData(ReadAll(SavePath()));
        ASSERT_TRUE(decoded) << "trial " << trial << ": " << decoded.error;
    }
}

}  // namespace
}  // namespace vexor::test
