#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_operation.h"
#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"
#include "game/loading/loading_dialogs.h"

namespace engine {
class AssetCatalogue;
}

namespace vexor {

class GameMaster;

/// The controller of the loading scene, which every scene change passes through. When the scene starts it reads the
/// target (`GameMaster::nextSceneName`), checks the download size of the target's groups one label at a time while
/// the target's `checkedUpdate` flag is clear, downloads what is missing with progress, loads every asset of the
/// target's load labels into `GameMaster::loadedObjects` (the first asset of a name wins) and loads the target.
///
/// Failures end their phase with one dialog (every label of the phase is still tried): button A reloads the loading
/// scene, which starts again from the beginning; button B, where offered, loads the previous scene directly.
///
/// The catalogue is the runtime's `AssetCatalogue` service. When it holds no catalogue yet, the scene first waits for
/// one being read, or reads `catalogueLocation` again (a first read that failed is retried with the scene).
class LoadingSceneBehaviour : public engine::Component {
public:
    /// Sums of sizes at or above this many units (8,000,000 bytes) count as a large download.
    static constexpr float kLargeDownloadUnits = 1000000;
    /// A download still running this many seconds after it started gets a notice.
    static constexpr double kSlowDownloadSeconds = 60;

    // Configured.
    /// Read again when the catalogue service holds no catalogue (empty: nothing to read).
    std::string catalogueLocation;

    // Run-time state, one instance per load of the scene.
    /// Progress: a fraction 0..1 while downloading, 0 or 100 at the ends of the phases.
    float loadingPercentage = 0;
    std::shared_ptr<engine::DownloadSizeOperation> sizeQuery;
    std::vector<std::string> label2Load;
    /// One entry per label whose size query succeeded, in label order (see `SizeUnits`).
    std::vector<float> downloadSizes;
    /// The bulk load of the label being loaded.
    std::shared_ptr<engine::LoadAssetsOperation> loadedObjects;
    bool isChecking = false;
    bool isDownloading = false;
    bool isLoadingError = false;
    bool isLargeDownload = false;
    float calculatedResult = 0;
    InformationWindowClient infoWindow{this};

    /// A size in the units the progress and the threshold use: the byte count divided by 8 (toward zero).
    static float SizeUnits(std::uint64_t bytes) { return static_cast<float>(bytes / 8); }

    /// Clears the registry, gathers the size-check labels of the target (while its flag is clear) and checks them.
    void TryPrefetchData();
    /// Gathers the target's load labels and loads them into the registry.
    void TryFetchNextSceneData();
    /// Loads the active scene (this loading scene) again: the whole sequence restarts.
    void ReloadScene();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Begin();
    engine::Routine CheckDownloadSize();
    engine::Routine DownloadAllDependancy();
    engine::Routine LoadingSpeedCheck();
    engine::Routine LoadOrDownloadObjects();
    engine::Routine ChangeScene();
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);

    void ShowFailure(LoadingFailure failure);
    void ShowDialog(const LoadingDialog& dialog);
    void PostStatus(const std::string& text);
    void PostPercentage(float fraction);
    void ReleaseBulkLoad();
    engine::AssetCatalogue* Catalogue() const;
    GameMaster* Master() const;
};

}  // namespace vexor
