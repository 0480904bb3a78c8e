#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop/desktop_front_end.h"
#include "engine/assets/png_decoder.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/camera_background.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/desktop/xvfb.h"
#include "tests/support/allocation_counter.h"

namespace {

namespace fs = std::filesystem;

/// The front end on a private display, drawing a hand-made scene: what lands where on the screen.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (xvfb_.display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        runtime_.AddService<engine::Renderer>(runtime_);
        shot_ = fs::temp_directory_path() / ("vexor-gl-test-" + std::to_string(getpid()) + ".png");
    }
    void TearDown() override {
        if (!shot_.empty()) fs::remove(shot_);
    }

    /// Draws one frame and answers its pixels (RGBA rows from the top).
    engine::Texture Frame(desktop::DesktopFrontEnd& frontEnd) {
        runtime_.Step(1.0 / 60);
        bool saved = false;
        frontEnd.RequestScreenshot(shot_, [&saved](bool ok, const std::string&) { saved = ok; });
        runtime_.Step(1.0 / 60);
        EXPECT_TRUE(saved);
        std::ifstream in(shot_, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto texture = engine::DecodePng(bytes, "shot");
        return texture ? *texture : engine::Texture{};
    }

    /// A window of half the game's screen: everything at half scale.
    static desktop::FrontEndSettings HalfScreenWindow() {
        desktop::FrontEndSettings settings;
        settings.width = 640;
        settings.height = 360;
        settings.vsync = false;
        return settings;
    }

    static std::array<int, 3> At(const engine::Texture& t, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * t.width + x) * 4;
        return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]};
    }

    desktop_test::Xvfb xvfb_;
    engine::Runtime runtime_;
    fs::path shot_;
};

TEST_F(GlRendererTest, AMeshSitsWhereTheCameraSeesItAndTheUIDrawsOverIt) {
    engine::GameObject* cameraObject = runtime_.CreateGameObject("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color{0, 0, 1, 1};
    cameraObject->transform().SetPosition({0, 0, -5});
    // A red cube on the left of the view, lit from above: its face towards the camera is dimmer but red.
    engine::GameObject* cube = runtime_.CreateGameObject("Cube");
    cube->transform().SetPosition({-1.5f, 0, 0});
    cube->AddComponent<engine::MeshRenderer>()->color = engine::Color{1, 0, 0, 1};
    // A green UI square in the lower-right corner.
    engine::GameObject* canvas = runtime_.CreateGameObject("Canvas");
    auto* rect = canvas->AddComponent<engine::UIRect>();
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({1280, 720});
    engine::GameObject* square = runtime_.CreateGameObject("Square", canvas);
    auto* squareRect = square->AddComponent<engine::UIRect>();
    squareRect->SetAnchors({1, 0}, {1, 0});
    squareRect->SetPivot({1, 0});
    squareRect->SetSizeDelta({100, 100});
    square->AddComponent<engine::UIImage>()->SetColor(engine::Color{0, 1, 0, 1});

    desktop::FrontEndSettings settings;
    settings.width = 640;  // half the game's screen: everything at half scale
    settings.height = 360;
    settings.vsync = false;
    desktop::DesktopFrontEnd frontEnd(runtime_, settings);
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    const engine::Texture frame = Frame(frontEnd);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);

    // The cube at x = -1.5 of a 60 degree view 5 units away lands left of the centre.
    const engine::Vec3 screen = camera->WorldToScreenPoint({-1.5f, 0, -0.5f});
    const int cx = static_cast<int>(screen.x / 2), cy = 360 - static_cast<int>(screen.y / 2);
    const auto red = At(frame, cx, cy);
    // The face towards the camera, half turned to the light (0.35 + 0.65 x 0.4 of full red), not the unlit inside
    // of the far face.
    EXPECT_GT(red[0], 130);
    EXPECT_LT(red[0], 180);
    EXPECT_LT(red[1], 20);
    EXPECT_LT(red[2], 20);
    const auto sky = At(frame, 320 + 150, 60);
    EXPECT_EQ(sky, (std::array<int, 3>{0, 0, 255})) << "the camera's background";
    EXPECT_EQ(At(frame, 640 - 10, 360 - 10), (std::array<int, 3>{0, 255, 0})) << "the UI square";
    EXPECT_EQ(At(frame, 640 - 60, 360 - 10), (std::array<int, 3>{0, 0, 255})) << "the square is 50 pixels wide";

    // Out of the camera's culling mask, the cube is gone.
    camera->cullingMask = 0;
    EXPECT_EQ(At(Frame(frontEnd), cx, cy), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(GlRendererTest, AWideWindowLetterboxesTheScreenAndParticlesShow) {
    engine::GameObject* cameraObject = runtime_.CreateGameObject("Camera");
    cameraObject->AddComponent<engine::Camera>()->backgroundColor = engine::Color{0, 0, 0, 1};
    cameraObject->transform().SetPosition({0, 0, -10});
    engine::GameObject* sparks = runtime_.CreateGameObject("Sparks");
    auto* particles = sparks->AddComponent<engine::ParticleSystem>();
    particles->emission.startColor = engine::Color{1, 1, 0, 1};
    particles->emission.startSize = 1;
    particles->emission.startSpeed = 1;

    desktop::FrontEndSettings settings;
    settings.width = 800;  // wider than 16:9 at this height: bars on the left and right
    settings.height = 360;
    settings.vsync = false;
    settings.renderer.background = engine::Color{1, 1, 1, 1};
    desktop::DesktopFrontEnd frontEnd(runtime_, settings);
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    runtime_.Step(1.0);  // a second of sparks
    const engine::Texture frame = Frame(frontEnd);
    ASSERT_EQ(frame.width, 800);
    EXPECT_EQ(At(frame, 30, 180), (std::array<int, 3>{0, 0, 0})) << "the bar";
    EXPECT_EQ(At(frame, 770, 180), (std::array<int, 3>{0, 0, 0})) << "the other bar";
    int yellow = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 80; x < 720; ++x) {
            const auto p = At(frame, x, y);
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 60 ? 1 : 0;
        }
    EXPECT_GT(yellow, 50) << "the particles in front of the camera";
}

TEST_F(GlRendererTest, ACameraPictureCoversTheScreenBehindADepthOnlyCameraAndFollowsNewFrames) {
    // A 4 x 2 picture, BGR: its top row red, its bottom row green; later all blue.
    std::vector<std::uint8_t> picture;
    for (int i = 0; i < 4; ++i) picture.insert(picture.end(), {0, 0, 255});
    for (int i = 0; i < 4; ++i) picture.insert(picture.end(), {0, 255, 0});
    std::int64_t frameNumber = 1;
    auto* background = runtime_.CreateGameObject("Background")->AddComponent<engine::CameraBackground>();
    background->source = [&] { return engine::CameraBackground::Frame{picture.data(), 4, 2, frameNumber}; };
    // A camera over it that clears only the depth: its cube shows on the picture.
    engine::GameObject* cameraObject = runtime_.CreateGameObject("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::Depth;
    cameraObject->transform().SetPosition({0, 0, -5});
    runtime_.CreateGameObject("Cube")->AddComponent<engine::MeshRenderer>()->color = engine::Color{1, 1, 1, 1};

    desktop::DesktopFrontEnd frontEnd(runtime_, HalfScreenWindow());
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    engine::Texture frame = Frame(frontEnd);
    ASSERT_EQ(frame.width, 640);
    // The 2:1 picture covers the 16:9 screen: cut at the sides, whole from top to bottom.
    EXPECT_EQ(At(frame, 20, 20), (std::array<int, 3>{255, 0, 0})) << "the picture's top";
    EXPECT_EQ(At(frame, 620, 340), (std::array<int, 3>{0, 255, 0})) << "the picture's bottom";
    const auto cube = At(frame, 320, 180);
    EXPECT_TRUE(cube[0] > 60 && cube[0] == cube[1] && cube[1] == cube[2]) << "the lit white cube in front";

    // A new frame from the camera replaces the picture; without a picture the camera draws nothing there.
    for (std::size_t i = 0; i < picture.size(); i += 3) picture[i] = 255, picture[i + 1] = 0, picture[i + 2] = 0;
    ++frameNumber;
    EXPECT_EQ(At(Frame(frontEnd), 20, 20), (std::array<int, 3>{0, 0, 255}));
    background->source = [] { return engine::CameraBackground::Frame{}; };
    EXPECT_EQ(At(Frame(frontEnd), 20, 20), (std::array<int, 3>{26, 41, 82})) << "the renderer's background";
}

TEST_F(GlRendererTest, AMovingObjectLeavesARibbonThatNarrowsToItsTail) {
    engine::GameObject* cameraObject = runtime_.CreateGameObject("Camera");
    cameraObject->AddComponent<engine::Camera>()->backgroundColor = engine::Color{0, 0, 0, 1};
    cameraObject->transform().SetPosition({0, 0, -10});
    engine::GameObject* comet = runtime_.CreateGameObject("Comet");
    comet->transform().SetPosition({-4, 0, 0});
    auto* trail = comet->AddComponent<engine::TrailRenderer>();
    trail->time = 10;
    trail->startWidth = 2;
    trail->endWidth = 0;
    trail->color = engine::Color{1, 0, 1, 1};

    desktop::DesktopFrontEnd frontEnd(runtime_, HalfScreenWindow());
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    // Left to right along y = 0.
    for (int i = 0; i <= 40; ++i) {
        comet->transform().SetPosition({-4 + 0.2f * static_cast<float>(i), 0, 0});
        runtime_.Step(1.0 / 60);
    }
    const engine::Texture frame = Frame(frontEnd);
    ASSERT_EQ(frame.width, 640);
    const auto* camera = cameraObject->GetComponent<engine::Camera>();
    auto pixel = [&](engine::Vec3 world) {
        const engine::Vec3 p = camera->WorldToScreenPoint(world);
        return At(frame, static_cast<int>(p.x / 2), 359 - static_cast<int>(p.y / 2));
    };
    const std::array<int, 3> magenta{255, 0, 255}, black{0, 0, 0};
    EXPECT_EQ(pixel({3.5f, 0, 0}), magenta) << "near the object";
    EXPECT_EQ(pixel({0, 0, 0}), magenta) << "the middle";
    EXPECT_EQ(pixel({3.5f, 0.7f, 0}), magenta) << "wide near the object";
    EXPECT_EQ(pixel({-3.5f, 0.7f, 0}), black) << "narrow at the tail";
    EXPECT_EQ(pixel({0, 1.5f, 0}), black) << "nothing beyond its width";
}

TEST_F(GlRendererTest, ALongTextWithBestFitShrinksIntoItsRectAndAShortOneKeepsItsSize) {
    engine::GameObject* canvas = runtime_.CreateGameObject("Canvas");
    auto* rect = canvas->AddComponent<engine::UIRect>();
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({1280, 720});
    // A 600 x 200 box in the upper half of the screen, black text on white.
    engine::GameObject* box = runtime_.CreateGameObject("Box", canvas);
    auto* boxRect = box->AddComponent<engine::UIRect>();
    boxRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    boxRect->SetAnchoredPosition({0, 160});
    boxRect->SetSizeDelta({600, 200});
    box->AddComponent<engine::UIImage>()->SetColor(engine::Color::White());
    engine::GameObject* labelObject = runtime_.CreateGameObject("Label", box);
    auto* labelRect = labelObject->AddComponent<engine::UIRect>();
    labelRect->SetAnchors({0, 0}, {1, 1});
    labelRect->SetSizeDelta({0, 0});
    auto* label = labelObject->AddComponent<engine::UIText>();
    label->SetColor(engine::Color{0, 0, 0, 1});
    label->SetFontSize(40);
    label->SetAlignment(engine::TextAlignment::UpperLeft);
    std::string longText = "PERHATIAN \n";
    for (int i = 0; i < 12; ++i) longText += "Demi keselamatan, waspadalah terhadap kondisi lingkungan. ";
    label->SetText(longText);

    desktop::FrontEndSettings settings = HalfScreenWindow();
    settings.renderer.background = engine::Color::White();
    desktop::DesktopFrontEnd frontEnd(runtime_, settings);
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    // Dark pixels of the text below the box (the screen's middle and lower half, at half scale) and inside it.
    const auto dark = [&](const engine::Texture& t, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 170; x < 470; ++x) n += At(t, x, y)[0] < 100 ? 1 : 0;
        return n;
    };
    // The box spans rows 50 to 150 of the half-scale shot.
    engine::Texture frame = Frame(frontEnd);
    EXPECT_GT(dark(frame, 152, 300), 0) << "without best fit the text runs out of its box";
    label->SetBestFit(true);
    label->SetMinFontSize(8);
    frame = Frame(frontEnd);
    EXPECT_EQ(dark(frame, 152, 300), 0) << "with best fit it stays inside";
    EXPECT_GT(dark(frame, 50, 150), 500) << "and is drawn";
    EXPECT_GT(dark(frame, 120, 150), 0) << "filling the box rather than a corner of it";

    // A short text keeps its size: its first line is as tall as without best fit.
    label->SetText("PERHATIAN");
    const auto firstLineRows = [&](const engine::Texture& t) {
        int rows = 0;
        for (int y = 50; y < 150; ++y) rows += dark(t, y, y + 1) > 0 ? 1 : 0;
        return rows;
    };
    const int fitted = firstLineRows(Frame(frontEnd));
    label->SetBestFit(false);
    EXPECT_EQ(firstLineRows(Frame(frontEnd)), fitted);
    EXPECT_GT(fitted, 10);
}

TEST_F(GlRendererTest, DrawingAFrameLikeTheLastAllocatesNothing) {
    engine::GameObject* cameraObject = runtime_.CreateGameObject("Camera");
    cameraObject->AddComponent<engine::Camera>();
    cameraObject->transform().SetPosition({0, 0, -10});
    runtime_.CreateGameObject("Cube")->AddComponent<engine::MeshRenderer>();
    runtime_.CreateGameObject("Sparks")->AddComponent<engine::ParticleSystem>();
    std::vector<std::uint8_t> picture(8 * 8 * 3, 90);
    auto* background = runtime_.CreateGameObject("Background")->AddComponent<engine::CameraBackground>();
    std::int64_t frameNumber = 0;
    // A camera that gives a new picture every frame.
    background->source = [&] { return engine::CameraBackground::Frame{picture.data(), 8, 8, ++frameNumber}; };
    engine::GameObject* canvas = runtime_.CreateGameObject("Canvas");
    auto* rect = canvas->AddComponent<engine::UIRect>();
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({1280, 720});
    engine::GameObject* label = runtime_.CreateGameObject("Label", canvas);
    label->AddComponent<engine::UIRect>()->SetSizeDelta({400, 100});
    label->AddComponent<engine::UIImage>();
    label->AddComponent<engine::UIText>()->SetText("Skor <b>120</b>");

    desktop::DesktopFrontEnd frontEnd(runtime_, HalfScreenWindow());
    ASSERT_TRUE(frontEnd.ok()) << frontEnd.error();
    auto frames = [this](int n) {
        for (int i = 0; i < n; ++i) runtime_.Step(1.0 / 60);
    };
    frames(30);  // textures, label and buffers made
    const std::int64_t drawn = frontEnd.framesDrawn();
    EXPECT_EQ(support::AllocationsDuring([&] { frames(10); }), 0u);
    EXPECT_EQ(frontEnd.framesDrawn(), drawn + 10);
}


}  // namespace
