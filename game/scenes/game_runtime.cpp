#include "game/scenes/game_runtime.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/animation/animation_library.h"
#include "engine/ar/ar_session.h"
#include "engine/ar/face_session.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/media_capture.h"
#include "engine/assets/asset_catalogue.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "engine/input/event_system.h"
#include "engine/input/input_buttons.h"
#include "engine/input/virtual_axes.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/platform/screen.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/services/game_services.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "engine/ui/tween.h"
#include "engine/web/http_client.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/loading/content_location.h"
#include "game/loading/game_asset_decoders.h"
#include "game/online/server_api.h"
#include "game/racing/race_track_parts.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/model_templates.h"
#include "game/scenes/start_up_scene.h"

namespace vexor {

namespace {

/// The camera the options ask for, or none.
std::unique_ptr<engine::ar::ICameraSource> CameraOf(const engine::Runtime& runtime, int device,
                                                    const std::filesystem::path& file) {
    if (device >= 0) return std::make_unique<engine::ar::WebcamCameraSource>(runtime.clock(), device);
    if (file.empty()) return nullptr;
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A picture is held in front of the camera; anything else is read as a video.
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp")
        return std::make_unique<engine::ar::PictureCameraSource>(runtime.clock(),
                                                                 std::vector<std::string>{file.string()});
    return std::make_unique<engine::ar::VideoCameraSource>(runtime.clock(), file.string());
}

}  // namespace

void InstallGameRuntime(engine::Runtime& runtime, const GameRuntimeOptions& options) {
    DvNotificationCenter::instance().AttachLog(&runtime.log());
    auto& folders = runtime.AddService<engine::DataFolders>("vexor-nebula", options.packagedFolder);
    if (!options.dataFolder.empty()) folders.SetPrivateFolder(options.dataFolder);
    std::string error;
    if (!folders.EnsurePrivateFolder(&error)) runtime.log().Error("private data folder: " + error);
    auto& calendar = runtime.AddService<engine::Calendar>(runtime.clock());
    if (options.now) calendar.SetNow(*options.now);
    runtime.AddService<engine::Prefs>(folders.PrivateFolder() / "prefs.json", runtime.log(), calendar);
    runtime.AddService<engine::Device>();
    runtime.AddService<engine::Screen>();
    runtime.AddService<engine::Random>(options.seed);

    engine::GameServicesSettings services;
    services.dataFolder = folders.PrivateFolder();
    services.defaultAccount = engine::ServiceAccount{options.accountId, options.accountEmail, options.accountName};
    services.tokenSecret = options.tokenSecret;
    runtime.AddService<engine::GameServices>(runtime, services);

    // The server's requests carry their own timeouts and limits from its settings.
    auto& client = runtime.AddService<engine::HttpClient>(runtime);
    runtime.AddService<ServerApi>(client, options.server);
    runtime.AddService<engine::Tweens>(runtime);
    // Pointer events, named buttons, virtual axes and the accelerometer: the front end feeds them, the controls
    // read them.
    runtime.AddService<engine::EventSystem>(runtime);
    runtime.AddService<engine::InputButtons>(runtime);
    runtime.AddService<engine::VirtualAxes>();
    // The device acceleration: the front end or a scripted journey sets its source; resting flat without one.
    runtime.AddService<engine::Accelerometer>(runtime.time());
    auto& audio = runtime.AddService<engine::Audio>(runtime);
    if (options.audioDevice) audio.OpenDevice();
    // Drawing: the null back end builds no snapshots; a front end swaps in its own back end.
    runtime.AddService<engine::Renderer>(runtime);
    // The world: 3D and 2D physics stepped at the fixed step, and navigation whose navmesh a level builds from its
    // static colliders.
    runtime.AddService<engine::PhysicsWorld>(runtime);
    runtime.AddService<engine::PhysicsWorld2D>(runtime);
    auto& navigation = runtime.AddService<engine::Navigation>(runtime);
    engine::AddStaticColliderGeometry(navigation, runtime);
    // The scan scenes' camera and image tracker, when the run has a camera.
    if (auto camera = CameraOf(runtime, options.cameraDevice, options.cameraFile))
        runtime.AddService<engine::ar::ArSession>(std::move(camera));
    // The fun zone's front camera and face tracker; photos and videos go into the gallery inside the private folder.
    if (auto camera = CameraOf(runtime, options.frontCameraDevice, options.frontCameraFile))
        runtime.AddService<engine::ar::FaceSession>(std::move(camera));
    runtime.AddService<engine::ar::Gallery>(folders.PrivateFolder() / "gallery");
    runtime.AddService<engine::ar::ScreenRecorder>();
    StartUpSceneSettings startUp;
    startUp.audioFolder = options.audioFolder.empty() ? options.packagedFolder / "audio" : options.audioFolder;
    runtime.AddService<StartUpSceneSettings>(startUp);

    // The content catalogue, its download cache in the private folder; the loading scene reads it again when this
    // first read fails.
    const std::string location =
        options.content.empty() ? (folders.PackagedFolder() / "content").string() : options.content;
    runtime.AddService<ContentLocation>(ContentLocation{location});
    engine::AssetCatalogueSettings assets;
    assets.cacheFolder = folders.PrivateFolder() / "asset_cache";
    assets.sources.caFile = options.server.caFile;
    assets.http.caFile = options.server.caFile;
    auto& catalogue = runtime.AddService<engine::AssetCatalogue>(runtime, assets);
    RegisterGameAssetDecoders(catalogue);
    catalogue.Initialize(location);

    // Content-described models ("Model" templates) make their components through the factories; the animation
    // content they name is the loaded assets of the game master's registry.
    auto& animation = runtime.AddService<engine::AnimationLibrary>();
    animation.SetControllerSource([](std::string_view key) -> std::shared_ptr<const engine::AnimatorController> {
        const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
        return asset ? asset->Share<engine::AnimatorController>() : nullptr;
    });
    animation.SetTimelineSource([](std::string_view key) -> std::shared_ptr<const engine::Timeline> {
        const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
        return asset ? asset->Share<engine::Timeline>() : nullptr;
    });
    auto& factories = runtime.AddService<engine::ComponentFactories>();
    engine::RegisterAnimationComponents(factories);
    engine::RegisterRenderComponents(factories);
    engine::RegisterPhysicsComponents(factories);
    engine::RegisterModelTemplate(runtime);
    RegisterRacingComponents(runtime);
    RegisterModelTemplates(runtime);
    RegisterGameScenes(runtime);
}

void UninstallGameRuntime(engine::Runtime& runtime) {
    DvNotificationCenter::instance().DetachLog(&runtime.log());
}

}  // namespace vexor
