/*
 * Loads audio tables through LoadAudioContent and checks both the returned content and the errors
 * left in the runtime's log. One test reads the shipped audio folder; the others write a small
 * clips.json into a temporary folder that also holds a copy of click.wav. Two grades of fault are
 * kept apart: a bad music entry or default volume is logged while the rest still loads, but a
 * table that cannot be used as a whole gives no content.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/audio_clip.h"
#include "game/core/audio_content.h"
#include "game/core/audio_utility.h"
#include "tests/game/core/audio_test_support.h"

namespace vexor::testing {
namespace {

// Unlike AudioFixture, this fixture adds no groups to its mixer: they come from the table being
// loaded, so a test can see what the loader itself put there.
class AudioContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder,
        // which TearDown deletes whole.
        folder = std::filesystem::temp_directory_path() / ("audio_content_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(VEXOR_CONTENT_DIR) / "audio" / "click.wav",
                                   folder / "click.wav");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::optional<AudioContent> Load(const std::filesystem::path& from) {
        return LoadAudioContent(audio, mixer, from, rt.log());
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a load can read it. Opening it truncates, so a later case replaces the table of the earlier
    // one.
    void WriteTable(const std::string& json) { std::ofstream(folder / "clips.json") << json; }

    std::filesystem::path folder;
    // Declaration order matters from here on: the audio service is built from the runtime and the
    // mixer from the service.
    engine::Runtime rt;
    engine::Audio& audio = rt.AddService<engine::Audio>(rt);
    engine::AudioMixer& mixer = audio.CreateMixer("Master");
};

TEST_F(AudioContentFiles, TheShippedSetLoadsWhole) {
    const auto content = Load(std::filesystem::path(VEXOR_CONTENT_DIR) / "audio");
    ASSERT_TRUE(content);
    EXPECT_EQ(rt.log().Count(engine::LogLevel::Error), 0u);
    ASSERT_EQ(content->BGM.size(), 16u);
    EXPECT_NE(content->BGM[0], nullptr);
    // This compares pointers, so the two scenes have to share one clip object, not hold two copies
    // of the same sound.
    EXPECT_EQ(content->BGM[1], content->BGM[0]) << "the login scene keeps the start-up music";
    EXPECT_EQ(content->BGM[2], nullptr) << "the loading scene is silent";
    // Slots 5, 12, 13 and 15 of the sixteen are not checked here.
    for (int scene : {3, 4, 6, 7, 8, 9, 10, 11, 14})
        EXPECT_NE(content->BGM[scene], nullptr) << scene;
    ASSERT_NE(content->click, nullptr);
    EXPECT_LT(content->click->length(), 0.2);
    EXPECT_GT(content->defaultVolume, 0.0f);
    EXPECT_LE(content->defaultVolume, 1.0f);
    EXPECT_EQ(content->musicGroup, mixer.FindGroup("Master/BGM"));
    EXPECT_NE(content->clickGroup, nullptr);
    float level = 1;
    for (const char* p : {"MasterVolume", "BGMVolume", "SFXVolume"})
        EXPECT_TRUE(mixer.GetFloat(p, level)) << p;
    for (auto g : {AudioUtility::AudioGroups::Collision, AudioUtility::AudioGroups::Pickup,
                   AudioUtility::AudioGroups::HUDVictory, AudioUtility::AudioGroups::HUDObjective})
        EXPECT_NE(AudioUtility::GetAudioGroup(rt, &mixer, g), nullptr) << AudioUtility::ToString(g);
}

// A fragment without its outer braces: the tests put "{" before it and their own members and "}"
// after it.
constexpr const char* kMixer = R"("mixer": {"groups": ["Master", "Master/BGM"],
    "parameters": [{"name": "BGMVolume", "group": "Master/BGM", "dB": 0}]})";

TEST_F(AudioContentFiles, AFaultyMusicEntryOnlySilencesItsScene) {
    struct Case {
        const char* entry;
        const char* error;
    };
    // The first three cases fail on the form of the name, the fourth on a file that is not in the
    // folder. 4000000000 does not fit a signed 32-bit int, where it would wrap to -294967296, so
    // the number has to be judged before it is narrowed.
    const Case cases[] = {
        {R"({"buildIndex": 1, "clip": "../click.wav"})", "must name a plain \"*.wav\" file"},
        {R"({"buildIndex": 1, "clip": "/etc/click.wav"})", "must name a plain \"*.wav\" file"},
        {R"({"buildIndex": 1, "clip": "click.mp3"})", "must name a plain \"*.wav\" file"},
        {R"({"buildIndex": 1, "clip": "absent.wav"})", "absent.wav"},
        {R"({"buildIndex": 0, "clip": "click.wav"})", "not given before"},
        {R"({"buildIndex": 4000000000, "clip": "click.wav"})", "from 0 to 255"},
        {R"({"clip": "click.wav"})", "needs a build index"},
    };
    for (const auto& c : cases) {
        rt.log().Clear();
        // A mixer for each case, so groups and parameters left by the case before cannot influence
        // this one.
        engine::AudioMixer& fresh = audio.CreateMixer(std::string("Mixer") + c.entry);
        WriteTable(std::string("{") + kMixer + R"(, "BGM": [{"buildIndex": 0, "clip": "click.wav"}, )" + c.entry +
                   "]}");
        const auto content = LoadAudioContent(audio, fresh, folder, rt.log());
        ASSERT_TRUE(content) << c.entry;
        ASSERT_GE(content->BGM.size(), 1u);
        EXPECT_NE(content->BGM[0], nullptr) << c.entry << ": the good entry stays";
        // The refused entry may leave a null slot or no slot at all; both count as silence.
        if (content->BGM.size() > 1) {
            EXPECT_EQ(content->BGM[1], nullptr) << c.entry;
        }
        EXPECT_TRUE(rt.log().Contains(c.error, engine::LogLevel::Error)) << c.entry;
    }
}

TEST_F(AudioContentFiles, AnUnreadableTableIsRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* error;
    };
    // From a text that is not JSON to smaller faults: no mixer object, a child group listed
    // without its parent "Master", and a parameter that points to a group the table does not list.
    const Case cases[] = {
        {"not json", "is not a JSON object"},
        {R"({"BGM": []})", "needs a \"mixer\" object"},
        {R"({"mixer": {"groups": ["Master/BGM"], "parameters": []}, "BGM": []})", "no parent group"},
        {R"({"mixer": {"groups": ["Master"], "parameters": [{"name": "X", "group": "Nope", "dB": 0}]}, "BGM": []})",
         "bad mixer parameter"},
    };
    for (const auto& c : cases) {
        rt.log().Clear();
        engine::AudioMixer& fresh = audio.CreateMixer(std::string("Mixer") + c.json);
        WriteTable(c.json);
        EXPECT_FALSE(LoadAudioContent(audio, fresh, folder, rt.log())) << c.json;
        EXPECT_TRUE(rt.log().Contains(c.error, engine::LogLevel::Error)) << c.json;
    }
    EXPECT_FALSE(Load(folder / "nowhere"));
    EXPECT_TRUE(rt.log().Contains("no file at", engine::LogLevel::Error));
}

// An invalid default volume is an error in the log but not a reason to refuse the table: 3 lies
// above 1, so 1.0 is used.
TEST_F(AudioContentFiles, ADefaultVolumeOutOfRangeCountsAsFull) {
    WriteTable(std::string("{") + kMixer + R"(, "defaultVolume": 3, "BGM": []})");
    const auto content = Load(folder);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->defaultVolume, 1.0f);
    EXPECT_TRUE(rt.log().Contains("\"defaultVolume\" must be a number from 0 to 1", engine::LogLevel::Error));
}

}  // namespace
}  // namespace vexor::testing
