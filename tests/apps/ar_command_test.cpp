/*
 * Runs the target build, picture tracking and face commands in-process on generated pictures, then
 * checks their exit codes, their JSON lines and their error text. Tracking needs a database, so
 * the tests that track build one first with the build command. The pictures are rendered at known
 * places, which gives the tracker's answers something exact to be compared with. Inputs and
 * outputs live in a temporary folder that the fixture makes for each test and removes afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/vexor/ar_command.h"
#include "engine/ar/face_tracker.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/synthetic_view.h"

namespace {

using namespace engine::ar;
using vexor::app::RunArTargetsBuild;

class ArCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder name, so tests of this fixture with
        // different names can run at the same time without touching each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("vexor_ar_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(ArCommandTest, BuildsADatabaseAndTracksPicturesAsJsonLines) {
    std::string error;
    // Kept in a variable because the same picture is rendered into the camera view further down;
    // the second card is in the database as a target that must not be reported.
    const auto blaze = GeneratePatternPicture(11, 420, 600, "VXR_BLAZE");
    ASSERT_TRUE(WritePicture(File("VXR_BLAZE.png"), blaze, error)) << error;
    ASSERT_TRUE(WritePicture(File("CHR_ALYA.png"), GeneratePatternPicture(12, 420, 600, "CHR_ALYA"), error));
    std::ostringstream log, err;
    ASSERT_EQ(RunArTargetsBuild(File("cards.vxt"), {File("VXR_BLAZE.png"), File("CHR_ALYA.png")}, log, err), 0)
        << err.str();

    const auto background = GenerateBackground(3, 1280, 720);
    // These corners serve twice: the view is drawn with them, and the tracked corners are compared
    // with them. 600/420 is the picture's height over its width, so the card keeps its shape.
    const auto corners = ViewCorners(1280, 720, 600.f / 420.f, 0.7f, 15, 20, {640, 360});
    ASSERT_TRUE(WritePicture(File("view.png"), RenderView(blaze, corners, background), error));
    ASSERT_TRUE(WritePicture(File("empty.png"), background, error));

    vexor::app::ArTrackOptions options;
    options.targets = File("cards.vxt");
    // The order of the list fixes the frame numbers: the view is frame 0 and the bare background
    // frame 1.
    options.source.images = {File("view.png"), File("empty.png")};
    options.json = true;
    std::ostringstream out;
    ASSERT_EQ(vexor::app::RunArTrack(options, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // `rfind` with position 0 can match at the start alone, so this is a prefix test. It pins the
    // order and spacing of the members, which parsing the JSON would not notice.
    EXPECT_EQ(line.rfind("{\"frame\": 0, \"found\": true, \"name\": \"VXR_BLAZE\", \"corners\": [[", 0), 0u) << line;
    const auto found = nlohmann::json::parse(line);
    ASSERT_EQ(found["corners"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Each coordinate may be up to 12 pixels off, and the order of the corners has to match as
        // well.
        EXPECT_NEAR(found["corners"][i][0].get<double>(), corners[i].x, 12) << i;
        EXPECT_NEAR(found["corners"][i][1].get<double>(), corners[i].y, 12) << i;
    }
    EXPECT_EQ(found["pose"].size(), 16u);
    ASSERT_TRUE(std::getline(lines, line));
    // A miss keeps the same members as a hit, with an empty name and empty arrays, so a reader of
    // the lines meets one shape.
    EXPECT_EQ(line, "{\"frame\": 1, \"found\": false, \"name\": \"\", \"corners\": [], \"pose\": []}");
    // Two pictures give exactly two lines, with nothing after them.
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(ArCommandTest, BadInputGivesOneClearLine) {
    std::string error;
    // Every byte is 90, so the picture has no contrast to take features from.
    ASSERT_TRUE(
        WritePicture(File("flat.png"), CameraFrame{64, 64, std::vector<std::uint8_t>(64 * 64 * 3, 90), 0}, error));
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
    // command reads them.
    std::ofstream(File("junk.vxt")) << "junk";
    std::ofstream(File("junk.avi")) << "junk";
    ASSERT_TRUE(WritePicture(File("card.png"), GeneratePatternPicture(1, 300, 400, ""), error));
    std::ostringstream log, ignored;
    // A valid database for the last two cases, so that their failure comes from the video or the
    // picture and not from the targets.
    ASSERT_EQ(RunArTargetsBuild(File("one.vxt"), {File("card.png")}, log, ignored), 0);

    struct Case {
        std::string what;
        std::function<int(std::ostream&)> run;
        std::string expected;
    };
    auto track = [&](std::string db, vexor::app::ArSourceOptions source) {
        // Captures by value because the returned function runs after `db` and `source`, the
        // parameters of `track`, are gone.
        return [=](std::ostream& err) {
            std::ostringstream out;
            return vexor::app::RunArTrack({db, source, true}, out, err);
        };
    };
    // Each case has one fault: the junk and missing databases are paired with a good picture, the
    // bad sources with a good database.
    const Case cases[] = {
        {"flat picture",
         [&](std::ostream& err) { return RunArTargetsBuild(File("x.vxt"), {File("flat.png")}, log, err); },
         "too little texture"},
        {"missing picture",
         [&](std::ostream& err) { return RunArTargetsBuild(File("x.vxt"), {File("none.png")}, log, err); },
         "cannot read picture"},
        {"junk database", track(File("junk.vxt"), {{File("card.png")}, "", -1}), "not a valid target database"},
        {"missing database", track(File("none.vxt"), {{File("card.png")}, "", -1}), "cannot read target database"},
        {"unreadable video", track(File("one.vxt"), {{}, File("junk.avi"), -1}), "cannot read video"},
        {"bad picture", track(File("one.vxt"), {{File("junk.vxt")}, "", -1}), "cannot read picture"},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(c.run(err), 1) << c.what;
        const std::string text = err.str();
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
        // Exactly one newline: the error is one complete line, with no second message behind it.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ": " << text;
    }
    // Both failing builds were given this output path, so the check covers the flat and the
    // missing picture together.
    EXPECT_FALSE(std::filesystem::exists(File("x.vxt"))) << "a failed build writes nothing";
}

TEST_F(ArCommandTest, FaceGivesLandmarksAndTheHeadPerFrame) {
    std::string error;
    // The room is the backdrop of the face and also the second frame, so the face is the only
    // difference between the two.
    const auto room = GenerateBackground(5, 1280, 720);
    ASSERT_TRUE(WritePicture(File("face.png"), RenderFace(room, {640, 360}, 130), error)) << error;
    ASSERT_TRUE(WritePicture(File("room.png"), room, error));
    vexor::app::ArFaceOptions options;
    options.source.images = {File("face.png"), File("room.png")};
    options.json = true;
    std::ostringstream out, err;
    ASSERT_EQ(vexor::app::RunArFace(options, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("{\"frame\": 0, \"face\": true, \"landmarks\": [[", 0), 0u) << line;
    const auto face = nlohmann::json::parse(line);
    EXPECT_EQ(face["landmarks"].size(), 30u);
    EXPECT_EQ(face["head"].size(), 16u);
    EXPECT_GT(face["head"][14].get<double>(), 0);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "{\"frame\": 1, \"face\": false, \"landmarks\": [], \"head\": []}");

    std::ostringstream badErr;
    // Replaces just the source: the picture list is emptied and a video that does not exist is
    // named. The messages go to a stream of their own, apart from those of the first run.
    options.source = {{}, File("none.avi"), -1};
    EXPECT_EQ(vexor::app::RunArFace(options, out, badErr), 1);
    EXPECT_NE(badErr.str().find("cannot read video"), std::string::npos) << badErr.str();
}

}  // namespace
