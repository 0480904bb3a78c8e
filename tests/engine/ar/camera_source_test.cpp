/*
 * Exercises the camera sources that hand out CameraFrame pictures: frames pushed by the test,
 * pictures on disk, a video file and a capture device. Each test builds a source on a ManualClock,
 * calls Start, then pulls frames with Read until it returns false. A source that cannot start is
 * expected to return false and to explain itself through Permission or Error. Tests that need
 * files write them into a TempDir first, so the input and the expected pixels come from the same
 * code.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ar/camera_source.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/synthetic_view.h"
#include "engine/core/clock.h"

namespace {

using namespace engine::ar;

// Three bytes per pixel, every one equal to v, so a single byte read back tells which frame it
// was. Solid(4, 2, 10) holds 24 bytes of 10. Widening w first makes the product a size_t instead
// of an int.
CameraFrame Solid(int w, int h, std::uint8_t v) {
    CameraFrame f;
    f.width = w;
    f.height = h;
    f.pixels.assign(std::size_t(w) * h * 3, v);
    return f;
}

class TempDir {
public:
    TempDir() {
        // current_test_info() is null outside a running test, so a TempDir must be created inside
        // a test body. The test's name keeps the folders of different tests apart.
        path_ = std::filesystem::temp_directory_path() /
                ("vexor_ar_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path_);
    }
    // Runs when the test body is left, also after a failed ASSERT returns early, so the written
    // files do not outlive the test.
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

TEST(InjectedCameraSource, HandsOutFramesInOrderStampedOnTheRuntimeClock) {
    engine::ManualClock clock;
    InjectedCameraSource source(clock);
    // A 4 by 4 frame needs 4 * 4 * 3 = 48 bytes and this one has 5.
    EXPECT_FALSE(source.Push(CameraFrame{4, 4, std::vector<std::uint8_t>(5), 0})) << "a buffer that does not fit";
    ASSERT_TRUE(source.Push(Solid(4, 2, 10)));
    ASSERT_TRUE(source.Push(Solid(4, 2, 20)));
    CameraFrame frame;
    // Two frames are already queued, so the refusal comes from the source not running and not from
    // an empty queue.
    EXPECT_FALSE(source.Read(frame)) << "nothing flows before Start";
    ASSERT_TRUE(source.Start());
    EXPECT_EQ(source.Permission(), CameraPermission::Granted);
    // The frames were pushed at time 0. Reading 1.5 below shows that the stamp is taken from the
    // clock at Read, not at Push.
    clock.Advance(1.5);
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(frame.pixels[0], 10);
    EXPECT_DOUBLE_EQ(frame.timestamp, 1.5);
    EXPECT_EQ(source.Width(), 4);
    // Stop holds frames back without dropping them: the second one, of value 20, is still there
    // after the next Start.
    source.Stop();
    EXPECT_FALSE(source.Read(frame));
    ASSERT_TRUE(source.Start());
    ASSERT_TRUE(source.Read(frame));
    EXPECT_EQ(frame.pixels[0], 20);
    EXPECT_FALSE(source.Read(frame));
}

TEST(InjectedCameraSource, ARefusedCameraIsDenied) {
    engine::ManualClock clock;
    InjectedCameraSource source(clock);
    source.SetDenied(true);
    EXPECT_FALSE(source.Start());
    EXPECT_EQ(source.Permission(), CameraPermission::Denied);
    EXPECT_FALSE(source.IsRunning());
}

TEST(PictureCameraSource, OnePictureRepeatsAListEndsAfterItsLast) {
    TempDir dir;
    std::string error;
    const auto a = GeneratePatternPicture(1, 64, 48, "");
    const auto b = GeneratePatternPicture(2, 64, 48, "");
    ASSERT_TRUE(WritePicture(dir.File("a.png"), a, error)) << error;
    ASSERT_TRUE(WritePicture(dir.File("b.png"), b, error)) << error;
    engine::ManualClock clock;

    PictureCameraSource single(clock, {dir.File("a.png")});
    ASSERT_TRUE(single.Start()) << single.Error();
    EXPECT_EQ(single.Width(), 64);
    EXPECT_EQ(single.Height(), 48);
    CameraFrame frame;
    // Three reads from a list of one picture show that it repeats; the list of two further down
    // ends after its second read.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(single.Read(frame));
        EXPECT_EQ(frame.pixels, a.pixels) << "png keeps the pixels exactly";
    }

    PictureCameraSource list(clock, {dir.File("a.png"), dir.File("b.png")});
    ASSERT_TRUE(list.Start());
    ASSERT_TRUE(list.Read(frame));
    EXPECT_EQ(frame.pixels, a.pixels);
    ASSERT_TRUE(list.Read(frame));
    EXPECT_EQ(frame.pixels, b.pixels);
    EXPECT_FALSE(list.Read(frame));
}

TEST(PictureCameraSource, AnUnreadablePictureFailsNamingTheFile) {
    TempDir dir;
    {
        // The text is buffered, so the file has to be closed before a source opens it. The inner
        // scope ends the use of the handle.
        std::FILE* f = std::fopen(dir.File("bad.png").c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    engine::ManualClock clock;
    // One file exists but cannot be decoded, the other does not exist. Both must fail in Start,
    // with the path in the message.
    for (const std::string& path : {dir.File("bad.png"), dir.File("missing.png")}) {
        PictureCameraSource source(clock, {path});
        EXPECT_FALSE(source.Start());
        EXPECT_NE(source.Error().find(path), std::string::npos) << source.Error();
        EXPECT_EQ(source.Permission(), CameraPermission::Denied);
    }
}

TEST(VideoCameraSource, ReadsEveryFrameOfAWrittenVideoThenEnds) {
    TempDir dir;
    std::vector<CameraFrame> frames;
    // The greys are 20, 60, 100, 140 and 180, so neighbouring frames differ by 40.
    for (int i = 0; i < 5; ++i)
        frames.push_back(Solid(64, 48, std::uint8_t(40 * i + 20)));
    std::string error;
    ASSERT_TRUE(WriteVideo(dir.File("v.avi"), frames, 30, error)) << error;
    engine::ManualClock clock;
    VideoCameraSource source(clock, dir.File("v.avi"));
    ASSERT_TRUE(source.Start()) << source.Error();
    CameraFrame frame;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(source.Read(frame)) << i;
        // Video coding may shift values a little. A tolerance of 6 allows for that yet stays far
        // below the step of 40, so a skipped, repeated or swapped frame still fails.
        EXPECT_NEAR(frame.pixels[100], 40 * i + 20, 6) << i;
    }
    EXPECT_FALSE(source.Read(frame));

    VideoCameraSource missing(clock, dir.File("none.avi"));
    EXPECT_FALSE(missing.Start());
    EXPECT_NE(missing.Error().find("none.avi"), std::string::npos);
}

TEST(WebcamCameraSource, ADeviceThatCannotOpenIsDenied) {
    engine::ManualClock clock;
    WebcamCameraSource source(clock, -1);
    EXPECT_FALSE(source.Start());
    EXPECT_EQ(source.Permission(), CameraPermission::Denied);
    EXPECT_NE(source.Error().find("denied"), std::string::npos);
}

}  // namespace
