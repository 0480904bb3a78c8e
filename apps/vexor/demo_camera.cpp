#include "apps/vexor/demo_camera.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"
#include "game/scenes/scan_kivets_scene.h"

namespace vexor::app {
namespace {

/// The seed a card is printed from: the same id always prints the same card, as the card tool does.
std::uint32_t CardSeed(const std::string& id) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : id)
        h = (h ^ c) * 16777619u;
    return h;
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFps = 30;
/// The room alone, then the card held up and moved about.
constexpr int kRoomFrames = 10;
constexpr int kCardFrames = 50;

}  // namespace

bool MakeDemoCamera(const std::filesystem::path& folder, const std::string& cardId, DemoCamera& camera,
                    std::string& error) {
    std::error_code ec;
    camera.packagedFolder = folder / "packaged";
    std::filesystem::create_directories(camera.packagedFolder, ec);
    if (ec) {
        error = "cannot make " + camera.packagedFolder.string() + ": " + ec.message();
        return false;
    }
    const engine::ar::CameraFrame card = engine::ar::GeneratePatternPicture(CardSeed(cardId), 420, 600, cardId);
    engine::ar::TargetDatabase database;
    if (!database.AddPicture(cardId, card, error) ||
        !database.Save((camera.packagedFolder / kKivetTargetDatabase).string(), error))
        return false;

    const engine::ar::CameraFrame room = engine::ar::GenerateBackground(8, kWidth, kHeight);
    std::vector<engine::ar::CameraFrame> frames(kRoomFrames, room);
    const float aspect = 600.f / 420.f;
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
    camera.video = folder / "kivet_card.avi";
    return engine::ar::WriteVideo(camera.video.string(), frames, kFps, error);
}

}  // namespace vexor::app
