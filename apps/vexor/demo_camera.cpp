#include "apps/vexor/demo_camera.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "engine/ar/synthetic_view.h"
#include "tools/kivet_cards/kivet_card.h"

namespace vexor::app {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFps = 30;
/// The room alone, then the card held up and moved about; later the poster.
constexpr int kRoomFrames = 10;
constexpr int kCardFrames = 50;
constexpr int kPosterFrames = 30;
/// The face video, with a few frames in the middle where the face is out of view.
constexpr int kFaceFrames = 60;
constexpr int kAwayFrames = 6;

}  // namespace

bool MakeDemoCamera(const std::filesystem::path& folder, const std::string& cardId, const std::string& cardName,
                    DemoCamera& camera, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const engine::ar::CameraFrame card = cards::MakeKivetCard(cardId, cardName);

    const engine::ar::CameraFrame room = engine::ar::GenerateBackground(8, kWidth, kHeight);
    std::vector<engine::ar::CameraFrame> frames(kRoomFrames, room);
    const float aspect = float(cards::kCardHeight) / cards::kCardWidth;
    for (int i = 0; i < kCardFrames; ++i) {
        const float t = static_cast<float>(i) / kCardFrames;
        // The card drifts right and down, turns and tilts a little, and a thumb covers part of its edge.
        const engine::Vec2 centre{280.f + 80.f * t, 230.f + 30.f * t};
        engine::ar::ViewEffects effects;
        effects.covered = 0.15f;
        effects.blurSigma = 0.6f;
        frames.push_back(engine::ar::RenderView(
            card, engine::ar::ViewCorners(kWidth, kHeight, aspect, 0.62f, 12.f + 10.f * t, 20.f + 8.f * t, centre),
            room, effects));
    }
    // Then the card is put away, and the camera turns to the promotion's poster on the wall.
    frames.insert(frames.end(), kRoomFrames, room);
    const engine::ar::CameraFrame poster = cards::MakePoster();
    const float posterAspect = float(poster.height) / float(poster.width);
    for (int i = 0; i < kPosterFrames; ++i) {
        const float t = static_cast<float>(i) / kPosterFrames;
        frames.push_back(
            engine::ar::RenderView(poster,
                                   engine::ar::ViewCorners(kWidth, kHeight, posterAspect, 0.5f, -4.f + 6.f * t, 15.f,
                                                           {320.f - 30.f * t, 240.f}),
                                   room));
    }
    camera.video = folder / "kivet_card.avi";
    if (!engine::ar::WriteVideo(camera.video.string(), frames, kFps, error)) return false;

    // The player's face in the front camera: in view, turning and moving, then gone for a moment, then back.
    const engine::ar::CameraFrame wall = engine::ar::GenerateBackground(21, kWidth, kHeight);
    std::vector<engine::ar::CameraFrame> faces;
    for (int i = 0; i < kFaceFrames; ++i) {
        const float t = static_cast<float>(i) / kFaceFrames;
        const bool away = i >= kFaceFrames / 2 && i < kFaceFrames / 2 + kAwayFrames;
        faces.push_back(
            away ? wall : engine::ar::RenderFace(wall, {300.f + 40.f * t, 250.f - 20.f * t}, 95.f, -8.f + 16.f * t));
    }
    camera.faceVideo = folder / "face.avi";
    return engine::ar::WriteVideo(camera.faceVideo.string(), faces, kFps, error);
}

}  // namespace vexor::app
