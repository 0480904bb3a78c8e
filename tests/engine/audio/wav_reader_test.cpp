/*
 * Parses WAV files assembled in memory and checks the 16-bit samples, the clip's properties or the
 * reason for a refusal. Each broken file is a valid one with a single thing spoiled, so the
 * expected reason can only come from that. The last part goes through the audio service with real
 * files in a temporary folder, where loaded clips are shared by path and failures are also logged.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/wav_reader.h"
#include "engine/core/runtime.h"
#include "tests/engine/audio/wav_bytes.h"

namespace engine::testing {
namespace {

TEST(WavReader, ReadsPcmOfEverySizeAsSixteenBit) {
    struct Case {
        const char* what;
        std::uint16_t tag, bits, channels;
        std::vector<std::uint8_t> data;
        std::vector<std::int16_t> expected;
    };
    // The raw bytes of the floats go into the file as they lie in memory, which fits WAV on a
    // little-endian machine.
    float half = 0.5f, overRange = 2.0f;
    std::uint8_t halfBytes[4], overBytes[4];
    std::memcpy(halfBytes, &half, 4);
    std::memcpy(overBytes, &overRange, 4);
    // Samples are little-endian: AA 34 12 is 0x1234AA, and dropping the low byte leaves 0x1234.
    // 8-bit samples are unsigned around 0x80, so 0xFF becomes 127 * 256 and 0x00 becomes -32768. A
    // float of 2.0 is beyond full scale and is held at 32767 instead of wrapping.
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, 1, {0x80, 0xFF, 0x00}, {0, 127 << 8, -32768}},
        {"16-bit stereo", 1, 16, 2, {0x01, 0x00, 0xFF, 0xFF}, {1, -1}},
        {"24-bit keeps the top bits", 1, 24, 1, {0xAA, 0x34, 0x12}, {0x1234}},
        {"32-bit keeps the top bits", 1, 32, 1, {0xAA, 0xBB, 0x34, 0x12}, {0x1234}},
        {"float, clipped to full scale",
         3,
         32,
         2,
         {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3], overBytes[0], overBytes[1], overBytes[2],
          overBytes[3]},
         {16384, 32767}},
    };
    for (const auto& c : cases) {
        WavBytes wav;
        wav.formatTag = c.tag;
        wav.bits = c.bits;
        wav.channels = c.channels;
        wav.data = c.data;
        const auto load = ParseWav(wav.Build(), "tone");
        ASSERT_TRUE(load) << c.what << ": " << load.error;
        EXPECT_EQ(load.clip->samples(), c.expected) << c.what;
        EXPECT_EQ(load.clip->channels(), c.channels) << c.what;
    }
}

TEST(WavReader, LengthFollowsFramesAndRateAndUnknownChunksAreSkipped) {
    WavBytes wav;
    wav.channels = 2;
    wav.rate = 8000;
    // 4000 frames at 8000 Hz last 0.5 s. Counting the 8000 single samples instead would give 1 s.
    wav.data = Pcm16(4000, 2);
    // The chunk's size field says 3 although 4 bytes are written, so a reader that ignores the
    // padding would look for the data chunk one byte too early.
    wav.extraChunkBeforeData = {'a', 'b', 'c'};  // odd size: padded
    const auto load = ParseWav(wav.Build(), "music");
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.clip->name(), "music");
    EXPECT_EQ(load.clip->frequency(), 8000);
    EXPECT_EQ(load.clip->frameCount(), 4000u);
    EXPECT_DOUBLE_EQ(load.clip->length(), 0.5);
}

TEST(WavReader, RefusesBrokenFilesWithTheReason) {
    struct Case {
        const char* what;
        // Changes one valid file before it is built.
        std::function<void(WavBytes&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"no fmt chunk", [](WavBytes& w) { w.withFmt = false; }, "no \"fmt \" chunk"},
        {"no data chunk", [](WavBytes& w) { w.withData = false; }, "no \"data\" chunk"},
        {"compressed", [](WavBytes& w) { w.formatTag = 2; }, "unsupported encoding"},
        {"12-bit", [](WavBytes& w) { w.bits = 12; }, "unsupported sample size of 12 bits"},
        {"no channels",
         [](WavBytes& w) {
             w.channels = 0;
             w.blockAlign = 0;
         },
         "unsupported channel count 0"},
        {"wrong block size", [](WavBytes& w) { w.blockAlign = 3; }, "block size 3 does not match"},
        {"truncated data", [](WavBytes& w) { w.dataSizeField = 1000; }, "chunk \"data\" runs past the end"},
        {"empty data", [](WavBytes& w) { w.data.clear(); }, "holds no samples"},
        {"silly rate", [](WavBytes& w) { w.rate = 10; }, "unsupported sample rate 10 Hz"},
    };
    for (const auto& c : cases) {
        WavBytes wav;
        // Filled before spoil() runs, so that a case can empty it. These 20 bytes of mono 16-bit
        // sound make 2 the right block size and 1000 a size past the end.
        wav.data = Pcm16(10);
        c.spoil(wav);
        const auto load = ParseWav(wav.Build(), "bad");
        EXPECT_FALSE(load) << c.what;
        EXPECT_NE(load.error.find(c.reason), std::string::npos) << c.what << ": " << load.error;
        EXPECT_NE(load.error.find("\"bad\""), std::string::npos) << c.what << ": the clip is named";
    }
    // Long enough for the 12-byte header and right in its last tag, so only the first tag is at
    // fault.
    const std::string notWav = "RIFX....WAVE";
    const auto load = ParseWav({reinterpret_cast<const std::uint8_t*>(notWav.data()), notWav.size()}, "x");
    EXPECT_NE(load.error.find("not a RIFF/WAVE file"), std::string::npos);
}

class AudioClipFiles : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("audio_clip_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder / name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder;
    Runtime rt;
    Audio& audio = rt.AddService<Audio>(rt);
};

TEST_F(AudioClipFiles, ThePathLoadedTwiceIsTheSameClipAndFailuresAreLogged) {
    WavBytes wav;
    wav.data = Pcm16(800);
    const auto path = Write("menu_theme.wav", wav.Build());
    const auto first = audio.LoadClip(path);
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(first.clip->name(), "menu_theme");
    // The detour through "." names the same file, so the service must recognise it and return the
    // very same clip, not an equal copy.
    EXPECT_EQ(audio.LoadClip(folder / "." / "menu_theme.wav").clip, first.clip);

    const auto missing = audio.LoadClip(folder / "absent.wav");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("no file at"), std::string::npos) << missing.error;
    // Four bytes hold the first tag but end before the rest of the header.
    const auto broken = audio.LoadClip(Write("broken.wav", {'R', 'I', 'F', 'F'}));
    EXPECT_FALSE(broken);
    EXPECT_TRUE(rt.log().Contains("absent.wav", LogLevel::Error));
    EXPECT_TRUE(rt.log().Contains("WAV \"broken\": not a RIFF/WAVE file", LogLevel::Error));
}

}  // namespace
}  // namespace engine::testing
