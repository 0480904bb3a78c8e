/*
 * Covers what happens to pictures after capture: saving them to album folders, recording them to a
 * video and drawing a mask over a tracked face. Each test works in a folder of its own that is
 * made before it and deleted after it. Gallery and ScreenRecorder report failure by returning
 * false with a text in error, and the tests look at the disk as well, since a refused or empty
 * result must leave no file behind. The overlay test needs no files and compares single pixels
 * with an untouched copy of the room.
 */
#include "engine/ar/media_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/ar/face_tracker.h"
#include "engine/ar/synthetic_view.h"

namespace engine::ar {
namespace {

class MediaCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep tests that run side by side out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() /
               ("vexor-media-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // Process ids are reused, so a folder of the same name may be left from an earlier run
        // that did not reach TearDown.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(MediaCapture, TheGalleryTakesOnlyPlainNamesAndNeverWritesOutsideItsFolder) {
    Gallery gallery(root / "gallery");
    const CameraFrame picture = GenerateBackground(1, 32, 24);
    struct Case {
        const char* album;
        const char* file;
    };
    // The first three cases have a bad album, the others a bad file name. An absolute name matters
    // because joining it to a folder with the path operator would replace the folder altogether.
    for (const Case& c : {Case{"..", "x.png"}, Case{"a/b", "x.png"}, Case{"", "x.png"}, Case{"Album", "../x.png"},
                          Case{"Album", "/tmp/x.png"}, Case{"Album", "."}, Case{"Album", "a\\b.png"}}) {
        std::filesystem::path path;
        std::string error;
        EXPECT_FALSE(gallery.SavePicture(c.album, c.file, picture, path, error)) << c.album << " / " << c.file;
        EXPECT_FALSE(error.empty());
    }
    // This is where album ".." would have put the picture: one level above the gallery folder.
    EXPECT_FALSE(std::filesystem::exists(root / "x.png"));
    std::filesystem::path path;
    std::string error;
    EXPECT_FALSE(gallery.SavePicture("Album", "empty.png", CameraFrame{}, path, error)) << "an empty picture";
    ASSERT_TRUE(gallery.SavePicture("Album", "x.png", picture, path, error)) << error;
    EXPECT_EQ(path, root / "gallery" / "Album" / "x.png");
    // Saving under a taken name keeps the first file and numbers the new one, and path reports the
    // name really used.
    ASSERT_TRUE(gallery.SavePicture("Album", "x.png", picture, path, error)) << error;
    EXPECT_EQ(path.filename(), "x (1).png");
    // Two entries are the two good saves, so the empty picture left nothing in the album.
    EXPECT_EQ(gallery.List("Album").size(), 2u);
    // Listing applies the same rule to album names as saving; otherwise ".." would show the folder
    // above.
    EXPECT_TRUE(gallery.List("..").empty());
}

TEST_F(MediaCapture, ARecordingKeepsItsFramesAndAnEmptyOneLeavesNoFile) {
    ScreenRecorder recorder;
    std::filesystem::path path;
    int frames = 0;
    std::string error;
    ASSERT_TRUE(recorder.StartRecording(root / "empty.avi", 30, error));
    // Stopping without a single frame counts as a failure, and the file that was started is taken
    // away.
    EXPECT_FALSE(recorder.StopRecording(path, frames, error));
    EXPECT_FALSE(std::filesystem::exists(root / "empty.avi"));
    // A refused start must not leave the recorder busy: the next StartRecording succeeds without a
    // stop in between.
    EXPECT_FALSE(recorder.StartRecording(root / "bad.avi", 0, error)) << "a rate of 0";

    ASSERT_TRUE(recorder.StartRecording(root / "clip.avi", 30, error));
    EXPECT_FALSE(recorder.StartRecording(root / "other.avi", 30, error)) << "one recording at a time";
    // The last frame is 80 pixels wide where the others are 64. A change of size in mid-recording
    // is accepted and still counted.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(recorder.AddFrame(GenerateBackground(std::uint32_t(i), i == 4 ? 80 : 64, 48)));
    ASSERT_TRUE(recorder.StopRecording(path, frames, error)) << error;
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(recorder.AddFrame(GenerateBackground(1, 64, 48))) << "stopped";
    CameraFrame first;
    ASSERT_TRUE(ReadVideoFirstFrame(path.string(), first, error)) << error;
    EXPECT_EQ(first.width, 64);
    EXPECT_FALSE(ReadVideoFirstFrame((root / "none.avi").string(), first, error));
}

TEST_F(MediaCapture, TheOverlayCoversTheFaceButLeavesItsSeeThroughPartsAndTheRoom) {
    const CameraFrame room = GenerateBackground(5, 320, 240);
    CameraFrame frame = room;
    std::array<Vec2, kFaceLandmarks> landmarks{};
    // Every landmark gets a plain position inside the face first; the three set below then spread
    // the face 80 pixels across and 60 pixels down.
    for (auto& p : landmarks)
        p = {160, 130};
    landmarks[0] = {120, 110};
    landmarks[8] = {200, 110};
    landmarks[4] = {160, 170};
    CameraFrame mask;
    mask.width = mask.height = 8;
    mask.pixels.assign(8 * 8 * 3, 0);
    // The red block covers columns and rows 2 to 5 of the 8 by 8 mask, and the zero pixels around
    // it are the see-through part.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            mask.pixels[(y * 8 + x) * 3 + 2] = 250;  // a red square in a see-through border
    DrawFaceOverlay(frame, landmarks, mask);
    // Returns the first of the pixel's three bytes, counted row by row. Offset 2 is red, as in the
    // mask above.
    auto at = [](const CameraFrame& f, int x, int y) { return &f.pixels[(std::size_t(y) * f.width + x) * 3]; };
    // (160, 110) lies midway between landmarks 0 and 8, which falls in the mask's red block.
    EXPECT_EQ(at(frame, 160, 110)[2], 250) << "the middle of the face is masked";
    EXPECT_EQ(at(frame, 10, 10)[0], at(room, 10, 10)[0]) << "the room is left alone";
    EXPECT_EQ(at(frame, 115, 70)[1], at(room, 115, 70)[1]) << "the mask's see-through corner";
}

}  // namespace
}  // namespace engine::ar
