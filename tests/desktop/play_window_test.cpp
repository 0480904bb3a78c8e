#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/png_decoder.h"
#include "tests/desktop/xvfb.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Pixel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

std::optional<Shot> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto texture = engine::DecodePng(bytes, path.string(), &error);
    if (!texture) return std::nullopt;
    return Shot{texture->width, texture->height, texture->rgba};
}

bool Near(Pixel a, Pixel b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

/// The share of the pixels in a window-pixel box (top-left origin) that are near `colour`.
double Share(const Shot& shot, int x0, int y0, int x1, int y1, Pixel colour) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            hits += Near(shot.At(x, y), colour) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0;
}

// The game's palette as drawn.
constexpr Pixel kSky{41, 89, 199};
constexpr Pixel kSun{255, 199, 41};
constexpr Pixel kPanel{250, 245, 230};
constexpr Pixel kLeaf{77, 189, 92};
constexpr Pixel kInk{36, 31, 61};
constexpr Pixel kWhite{255, 255, 255};
constexpr Pixel kBerry{230, 82, 102};

/// The share of the pixels in a box whose hue is `colour`'s at any brightness (lighting scales all channels alike).
double HueShare(const Shot& shot, int x0, int y0, int x1, int y1, Pixel colour, double tolerance = 0.1) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const Pixel p = shot.At(x, y);
            if (p.r < 40 || p.g < 20 || p.b < 20) continue;
            const double rg = static_cast<double>(p.r) / p.g, gb = static_cast<double>(p.g) / p.b;
            const double wantRg = static_cast<double>(colour.r) / colour.g;
            const double wantGb = static_cast<double>(colour.g) / colour.b;
            hits += std::abs(rg - wantRg) < tolerance * wantRg && std::abs(gb - wantGb) < tolerance * wantGb ? 1 : 0;
        }
    return all ? static_cast<double>(hits) / all : 0;
}

class PlayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_.display().empty()) {
            folder_ = fs::temp_directory_path() / ("vexor-play-test-" + std::to_string(getpid()));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
        }
    }
    void TearDown() override {
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    /// Runs the command line with the private display; its output goes to a log in the test folder.
    int Run(const std::string& arguments) {
        const fs::path log = folder_ / "run.log";
        // Leak checking is off for the child: the system's GL and D-Bus libraries keep what they allocate.
        std::ofstream(log, std::ios::trunc).close();
        const std::string command = "DISPLAY=" + xvfb_.display() +
                                    " LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                                    VEXOR_BINARY + " " + arguments + " >>" + log.string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        output_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Play(const std::string& data, const std::string& more) {
        return "play --data-dir " + (folder_ / data).string() + " --now \"2026-06-01 09:00:00\" " + more;
    }

    Shot Picture(const std::string& name) {
        auto shot = Load(folder_ / name);
        EXPECT_TRUE(shot) << name << " is not a readable PNG\n" << output_;
        if (!shot) return {};
        EXPECT_EQ(shot->width, 1280);
        EXPECT_EQ(shot->height, 720);
        return *shot;
    }

    desktop_test::Xvfb xvfb_;
    fs::path folder_;
    std::string output_;
};

TEST_F(PlayWindow, AFirstStartShowsTheStartUpThenTheUserNameFormThatTakesTyping) {
    if (xvfb_.display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    const std::string shots = "--screenshot-after 0 --out " + (folder_ / "startup.png").string() +
                              " --screenshot-after 3 --out " + (folder_ / "login.png").string() +
                              " --click 3.1:640,350 --type 3.2:Budi --screenshot-after 3.5 --out " +
                              (folder_ / "typed.png").string();
    ASSERT_EQ(Run(Play("fresh", shots)), 0) << output_;
    EXPECT_EQ(output_.find("the game logged"), std::string::npos) << "the game logged errors while drawing:\n"
                                                                  << output_;

    const Shot startUp = Picture("startup.png");
    if (startUp.width != 1280) return;
    EXPECT_GT(Share(startUp, 0, 0, 1280, 150, kSky), 0.95) << "the start-up backdrop";
    const double title = Share(startUp, 200, 220, 1080, 320, kSun);
    EXPECT_GT(title, 0.08) << "the title's letters";
    EXPECT_LT(title, 0.6) << "the title is letters, not a block";
    EXPECT_GT(Share(startUp, 0, 417, 1280, 423, kSun), 0.9) << "the band under the title";

    const Shot login = Picture("login.png");
    if (login.width != 1280) return;
    // The user-name card with its question and an empty white field; the OK button with its caption.
    EXPECT_GT(Share(login, 240, 180, 350, 460, kPanel), 0.95) << "the card's left side";
    const double question = Share(login, 430, 225, 850, 260, kInk);
    EXPECT_GT(question, 0.05) << "the card's question";
    EXPECT_GT(Share(login, 370, 320, 910, 380, kWhite), 0.98) << "the empty user-name field";
    EXPECT_GT(Share(login, 680, 525, 740, 595, kLeaf), 0.95) << "the OK button";
    EXPECT_GT(Share(login, 760, 545, 820, 575, kWhite), 0.05) << "the OK caption";

    // A click on the field, then typing: the name shows at the field's left.
    const Shot typed = Picture("typed.png");
    if (typed.width != 1280) return;
    EXPECT_GT(Share(typed, 376, 330, 460, 370, kInk), 0.05) << "the typed name";
    EXPECT_GT(Share(typed, 600, 320, 910, 380, kWhite), 0.98) << "nothing further right";
}

TEST_F(PlayWindow, AReturningPlayerReachesTheMainMenuAndAClickOpensTheMapPanel) {
    if (xvfb_.display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    // A first start registers the player headless; the window then opens as a returning player.
    ASSERT_EQ(Run("demo --data-dir " + (folder_ / "player").string() + " --now \"2026-06-01 09:00:00\""), 0) << output_;
    // The click lands on the big play button ("Main") through the window's mouse events.
    const std::string shots = "--screenshot-after 3 --out " + (folder_ / "menu.png").string() +
                              " --click 3.1:310,330 --screenshot-after 5.5 --out " + (folder_ / "maps.png").string();
    ASSERT_EQ(Run(Play("player", shots)), 0) << output_;
    EXPECT_EQ(output_.find("the game logged"), std::string::npos) << "the game logged errors while drawing:\n"
                                                                  << output_;

    const Shot menu = Picture("menu.png");
    if (menu.width != 1280) return;
    EXPECT_GT(Share(menu, 95, 205, 230, 290, kLeaf), 0.95) << "the play button";
    EXPECT_GT(Share(menu, 230, 300, 390, 360, kWhite), 0.1) << "its caption";
    // Six menu buttons in two columns, each with a caption in ink.
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 3; ++row) {
            const int x = 580 + column * 330, y = 175 + row * 130;
            EXPECT_GT(Share(menu, x + 5, y + 5, x + 40, y + 105, kSun), 0.95) << "button " << column << "," << row;
            EXPECT_GT(Share(menu, x + 40, y + 40, x + 260, y + 70, kInk), 0.04) << "caption " << column << "," << row;
        }
    }

    const Shot maps = Picture("maps.png");
    if (maps.width != 1280) return;
    EXPECT_GT(Share(maps, 100, 195, 340, 300, kSun), 0.95) << "the open first map";
    EXPECT_GT(Share(maps, 150, 320, 290, 360, kInk), 0.05) << "its name";
    // The locked maps are greyed.
    for (int x : {380, 660, 940}) {
        const Pixel p = maps.At(x + 10, 210);
        EXPECT_TRUE(std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8 && p.r > 100) << "map at " << x;
    }
    EXPECT_GT(Share(maps, 600, 560, 1280, 720, kSky), 0.98) << "nothing else on the panel's lower part";
}

TEST_F(PlayWindow, AScanSceneShowsThePictureOfItsCameraFileBehindItsControls) {
    if (xvfb_.display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_EQ(Run("demo --data-dir " + (folder_ / "player").string() + " --now \"2026-06-01 09:00:00\""), 0) << output_;
    // The camera sees a card whose top half is magenta and bottom half teal.
    constexpr Pixel kTop{230, 40, 200}, kBottom{20, 170, 150};
    const fs::path card = folder_ / "card.ppm";
    {
        std::ofstream out(card, std::ios::binary);
        out << "P6\n640 480\n255\n";
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Pixel p = y < 240 ? kTop : kBottom;
                out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
            }
    }
    // "Scan Poster" on the main menu, then the close button of the safety message.
    const std::string shots = "--camera-file " + card.string() + " --click 3.1:1060,360 --click 7.5:1050,120" +
                              " --screenshot-after 8.5 --out " + (folder_ / "scan.png").string();
    ASSERT_EQ(Run(Play("player", shots)), 0) << output_;
    EXPECT_EQ(output_.find("the game logged"), std::string::npos) << "the game logged errors while drawing:\n"
                                                                  << output_;

    const Shot scan = Picture("scan.png");
    if (scan.width != 1280) return;
    // The picture covers the screen the right way up (its 4:3 cut to 16:9 at the top and bottom)...
    EXPECT_GT(Share(scan, 1000, 120, 1270, 340, kTop), 0.95) << "the picture's top half";
    EXPECT_GT(Share(scan, 1000, 380, 1270, 710, kBottom), 0.95) << "the picture's bottom half";
    EXPECT_GT(Share(scan, 440, 5, 840, 35, kTop), 0.95) << "the picture reaches the top edge";
    // ...with the controls over it: the back button and the aiming frame's corners.
    EXPECT_GT(Share(scan, 25, 25, 60, 95, kBerry), 0.95) << "the back button";
    EXPECT_GT(Share(scan, 60, 45, 180, 75, kWhite), 0.05) << "its caption";
    EXPECT_GT(Share(scan, 342, 42, 428, 48, kWhite), 0.95) << "the frame's upper-left corner";
    EXPECT_GT(Share(scan, 852, 632, 938, 638, kWhite), 0.95) << "the frame's lower-right corner";
}

TEST_F(PlayWindow, TheSelectionPanelsShowTheirPowerUpCardsRobotListAndTheChosenRobotsPoseModel) {
    if (xvfb_.display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_EQ(Run("demo --data-dir " + (folder_ / "player").string() + " --now \"2026-06-01 09:00:00\""), 0) << output_;
    // "Main", the first map, the power-up panel, then "Main tanpa Power Up" into the robot panel.
    const std::string shots = "--click 3.1:310,330 --click 5.5:220,340 --screenshot-after 7.5 --out " +
                              (folder_ / "powerups.png").string() + " --click 8:850,660 --screenshot-after 10 --out " +
                              (folder_ / "robots.png").string();
    ASSERT_EQ(Run(Play("player", shots)), 0) << output_;
    EXPECT_EQ(output_.find("the game logged"), std::string::npos) << "the game logged errors while drawing:\n"
                                                                  << output_;

    const Shot powerUps = Picture("powerups.png");
    if (powerUps.width != 1280) return;
    // The first card fills the list's view with its pictures; the arrow to the next card beside it.
    EXPECT_LT(Share(powerUps, 440, 100, 840, 560, kSky), 0.02) << "the card covers the list's view";
    EXPECT_LT(Share(powerUps, 440, 100, 840, 560, Pixel{120, 150, 225}), 0.05) << "not the bare list background";
    EXPECT_GT(Share(powerUps, 930, 290, 1010, 370, kSun), 0.8) << "the next arrow";

    const Shot robots = Picture("robots.png");
    if (robots.width != 1280) return;
    // The list's first page: one row with its picture and the robot's name in ink; the rest of the page is empty.
    EXPECT_GT(Share(robots, 250, 150, 430, 230, kInk), 0.04) << "the first row's name";
    EXPECT_LT(Share(robots, 136, 134, 244, 246, Pixel{233, 237, 250}), 0.5) << "the first row's picture";
    EXPECT_GT(Share(robots, 130, 300, 490, 660, Pixel{72, 116, 207}), 0.95) << "no further rows on that page";
    // The chosen robot (the first pick, Unit Beta) stands in the pose view in its model's colour.
    constexpr Pixel kUnitBeta{218, 159, 128};
    const double pose = HueShare(robots, 660, 200, 1200, 560, kUnitBeta);
    EXPECT_GT(pose, 0.04) << "the pose model";
    EXPECT_LT(pose, 0.6) << "a figure, not a filled box";
    EXPECT_LT(HueShare(robots, 130, 300, 490, 660, kUnitBeta), 0.001) << "the model stays in its view";
}

}  // namespace
