/*
 * Drives the loading scene as a chain of coroutines, each starting the next: catalogue, size
 * check, optional download, bulk load, scene change. The phases hand over through members:
 * label2Load holds the labels of the current phase, downloadSizes and calculatedResult carry the
 * size check into the download, and loadedObjects holds the handle of the bulk load. A phase that
 * fails shows a dialog and starts nothing further, so the sequence moves again only when the
 * player's answer loads a scene. Status and progress go out as notifications, and the dialog's
 * answer comes back as one.
 */
#include "game/loading/loading_scene_behaviour.h"

#include "engine/assets/asset_catalogue.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/loading/loading_label_table.h"

namespace vexor {

namespace {

// All three members are strings, so this order must follow the declaration in LabelSelection; a
// swapped pair would still compile.
LabelSelection SelectionOf(const GameMaster& master) {
    return {master.selectedCID, master.selectedCharImg, master.selectedCharImgLarge};
}

// An index outside 0 to kContentGroups - 1 counts as not set, so the table's -1 for "no flag" is
// never used as an index.
bool FlagSet(const GameMaster& master, int flag) {
    return flag >= 0 && flag < GameMaster::kContentGroups && master.checkedUpdate[static_cast<std::size_t>(flag)];
}

}  // namespace

GameMaster* LoadingSceneBehaviour::Master() const {
    return GameMaster::instance;
}

engine::AssetCatalogue* LoadingSceneBehaviour::Catalogue() const {
    return runtime().FindService<engine::AssetCatalogue>();
}

void LoadingSceneBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&LoadingSceneBehaviour::OnInfoWindowResponse>(this),
                                                 DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

// The handler must name the same method and object as in OnEnable, so that the registration made
// there is the one removed.
void LoadingSceneBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&LoadingSceneBehaviour::OnInfoWindowResponse>(this),
                                                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void LoadingSceneBehaviour::Start() {
    label2Load.clear();
    downloadSizes.clear();
    StartRoutine(Begin(), "LoadingBegin");
}

void LoadingSceneBehaviour::OnDestroy() {
    // The registry keeps the values it was given; the catalogue's references go with the scene.
    ReleaseBulkLoad();
}

// A missing catalogue service skips the reading and the sequence still goes on; the size check and
// the bulk load then report it for each label. A failed read is likewise only logged here.
engine::Routine LoadingSceneBehaviour::Begin() {
    engine::AssetCatalogue* catalogue = Catalogue();
    if (catalogue && catalogue->CatalogueVersions().empty()) {
        if (!catalogue->IsLoadingCatalogue() && !catalogueLocation.empty()) {
            runtime().log().Info("loading scene: reading the content catalogue " + catalogueLocation);
            auto op = catalogue->LoadCatalogue(catalogueLocation);
            co_await engine::WaitForOperation(op);
            if (!op->Succeeded()) runtime().log().Error("content error: " + op->error());
        }
        co_await engine::WaitWhile([catalogue] { return catalogue->IsLoadingCatalogue(); });
    }
    TryPrefetchData();
}

void LoadingSceneBehaviour::TryPrefetchData() {
    GameMaster* master = Master();
    if (!master) {
        runtime().log().Error("loading scene: there is no game master; nothing to load and nowhere to go");
        return;
    }
    master->loadedObjects.clear();
    label2Load.clear();
    const std::string& target = master->nextSceneName;
    // With the flag set, label2Load stays empty: the size check has nothing to query, its sum is 0
    // and the bulk load follows at once.
    if (!FlagSet(*master, LoadingLabelTable::CheckFlag(target)))
        label2Load = LoadingLabelTable::SizeCheckLabels(target, SelectionOf(*master));
    StartRoutine(CheckDownloadSize(), "CheckDownloadSize");
}

engine::Routine LoadingSceneBehaviour::CheckDownloadSize() {
    isLoadingError = false;
    calculatedResult = 0;
    downloadSizes.clear();
    engine::AssetCatalogue* catalogue = Catalogue();
    for (const std::string& label : label2Load) {
        isChecking = true;
        if (!catalogue) {
            runtime().log().Error("loading scene: no asset catalogue; the size of \"" + label + "\" is unknown");
            isLoadingError = true;
            isChecking = false;
            continue;
        }
        sizeQuery = catalogue->GetDownloadSize(label);
        co_await engine::WaitForOperation(sizeQuery);
        if (sizeQuery->Succeeded()) {
            downloadSizes.push_back(SizeUnits(sizeQuery->bytes()));
        } else {
            runtime().log().Warning("DEBUG DOWNLOAD ERROR: " + sizeQuery->error() + " WHEN LOADING " + label);
            isLoadingError = true;
        }
        isChecking = false;
    }
    // For example, groups of 6,000,000 and 4,000,000 bytes give 750,000 and 500,000 units; the sum
    // of 1,250,000 reaches kLargeDownloadUnits, so the status later reads "Downloading" instead of
    // "Loading".
    for (float size : downloadSizes)
        calculatedResult += size;
    isLargeDownload = calculatedResult >= kLargeDownloadUnits;
    // The error test comes first: after a failed query downloadSizes is shorter than label2Load,
    // and the download, which pairs them by index, would match sizes with the wrong labels.
    if (isLoadingError) {
        ShowFailure(LoadingFailure::SizeQuery);
    } else if (calculatedResult != 0) {
        StartRoutine(DownloadAllDependancy(), "DownloadAllDependancy");
    } else {
        // Nothing to download; the flag stays clear, so the next visit asks again.
        TryFetchNextSceneData();
    }
}

engine::Routine LoadingSceneBehaviour::DownloadAllDependancy() {
    PostStatus(isLargeDownload ? "Downloading" : "Loading");
    isDownloading = true;
    isLoadingError = false;
    float completed = 0;
    StartRoutine(LoadingSpeedCheck(), "LoadingSpeedCheck");
    engine::AssetCatalogue* catalogue = Catalogue();
    for (std::size_t i = 0; i < label2Load.size() && i < downloadSizes.size(); ++i) {
        const std::string& label = label2Load[i];
        auto op = catalogue->DownloadDependencies(label);
        while (!op->IsDone()) {
            // With sizes 300 and 100, the second label at half progress gives (300 + 50) / 400 =
            // 0.875. The divisor is not 0, because CheckDownloadSize starts this routine only for
            // a sum other than 0.
            loadingPercentage = (completed + downloadSizes[i] * op->progress()) / calculatedResult;
            PostPercentage(loadingPercentage);
            co_await engine::NextFrame();
        }
        if (!op->Succeeded()) {
            isLoadingError = true;
            runtime().log().Warning("DEBUG DOWNLOAD ERROR: " + op->error() + " WHEN LOADING " + label);
        }
        // The release comes after error() has been read, and it happens for failed downloads too.
        catalogue->Release(op);
        completed += downloadSizes[i];
    }
    GameMaster* master = Master();
    if (isLoadingError || !master) {
        isDownloading = false;
        calculatedResult = 0;
        ShowFailure(LoadingFailure::Download);
        co_return;
    }
    loadingPercentage = 100;
    PostPercentage(1.0f);
    PostStatus("Starting Up Game");
    // Once this entry is set, TryPrefetchData skips the size check for scenes whose check flag is
    // the same entry; a done flag of -1 sets nothing.
    const int flag = LoadingLabelTable::DoneFlag(master->nextSceneName);
    if (flag >= 0 && flag < GameMaster::kContentGroups) master->checkedUpdate[static_cast<std::size_t>(flag)] = true;
    isDownloading = false;
    TryFetchNextSceneData();
}

engine::Routine LoadingSceneBehaviour::LoadingSpeedCheck() {
    co_await engine::WaitForSeconds(kSlowDownloadSeconds);
    if (isDownloading) ShowDialog(LoadingDialogs::SlowDownload());
}

// Reached both when nothing needs downloading and when a download has finished. label2Load is
// replaced here, so the size-check labels are gone from this point on.
void LoadingSceneBehaviour::TryFetchNextSceneData() {
    GameMaster* master = Master();
    if (!master) return;
    ReleaseBulkLoad();
    master->loadedObjects.clear();
    label2Load = LoadingLabelTable::LoadLabels(master->nextSceneName, SelectionOf(*master));
    for (const std::string& label : label2Load)
        runtime().log().Info("will load " + label);
    StartRoutine(LoadOrDownloadObjects(), "LoadOrDownloadObjects");
}

// With no load labels the loop is skipped and the scene change follows at once. A failed label
// does not stop the ones after it, but it does prevent the scene change.
engine::Routine LoadingSceneBehaviour::LoadOrDownloadObjects() {
    runtime().log().Info("DEBUG: start loading data");
    PostStatus("Preparing");
    isLoadingError = false;
    loadingPercentage = 0;
    engine::AssetCatalogue* catalogue = Catalogue();
    for (const std::string& label : label2Load) {
        GameMaster* master = Master();
        if (!catalogue || !master) {
            runtime().log().Error("loading scene: no asset catalogue; \"" + label + "\" cannot be loaded");
            isLoadingError = true;
            continue;
        }
        isDownloading = true;
        // Each label's handle is let go once its assets are in the registry, which keeps the values.
        ReleaseBulkLoad();
        loadedObjects = catalogue->LoadAssets(label, [this](const std::string& name, const engine::Asset&) {
            PostPercentage(loadingPercentage / 100);
            PostStatus("Preparing " + name);
        });
        co_await engine::WaitForOperation(loadedObjects);
        if (loadedObjects->Succeeded()) {
            // try_emplace leaves an existing key alone, so when two labels bring an asset of the
            // same name, the earlier label in label2Load supplies it.
            for (const engine::LoadedAsset& loaded : loadedObjects->assets())
                master->loadedObjects.try_emplace(loaded.name, loaded.asset);
        } else {
            isLoadingError = true;
            runtime().log().Warning("DEBUG DOWNLOAD ERROR: " + loadedObjects->error() + " WHEN LOADING " + label);
        }
        isDownloading = false;
    }
    // The registry may be partly filled at this point; TryPrefetchData empties it when the loading
    // scene runs again.
    if (isLoadingError) {
        ShowFailure(LoadingFailure::BulkLoad);
        co_return;
    }
    loadingPercentage = 100;
    PostPercentage(1.0f);
    PostStatus("Loading selesai");
    StartRoutine(ChangeScene(), "ChangeScene");
}

// The target is loaded about 1.5 seconds after the notification: 0.5 until the window is hidden
// and 1.0 more after that.
engine::Routine LoadingSceneBehaviour::ChangeScene() {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.5);
    infoWindow.HideInfoWindow();
    co_await engine::WaitForSeconds(1.0);
    // The name is read only after the waits and copied, so the check and the load use the same
    // one. An empty or unknown name leaves the loading scene standing, with an error in the log.
    GameMaster* master = Master();
    const std::string target = master ? master->nextSceneName : std::string();
    if (!runtime().HasScene(target)) {
        runtime().log().Error("loading scene: the target scene \"" + target + "\" is not a scene of the game");
        co_return;
    }
    runtime().LoadScene(target);
}

void LoadingSceneBehaviour::ReloadScene() {
    const std::string active = runtime().activeScene().name;
    runtime().log().Info("RELOADING " + active);
    runtime().LoadScene(active);
}

// The pair holds the question's ID first and the button second: 0 for button A, 1 for button B.
// Only the two retry questions act on the button; an answer to another question just hides the
// window.
void LoadingSceneBehaviour::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const DvIntPair* answer = e.TryGet<DvIntPair>();
    if (!answer) {
        runtime().log().Warning("loading scene: INFOWINDOW_BUTTON_RESPONSE without a pair of integers");
        return;
    }
    if (answer->first == LoadingDialogs::kDownloadRetryID || answer->first == LoadingDialogs::kLoadRetryID) {
        if (answer->second == 0) {
            ReloadScene();
        } else if (answer->second == 1) {
            const std::string prev = Master() ? Master()->prevSceneName : std::string();
            if (runtime().HasScene(prev))
                runtime().LoadScene(prev);
            else
                runtime().log().Error("loading scene: there is no previous scene \"" + prev + "\" to go back to");
        }
    }
    infoWindow.HideInfoWindow();
}

void LoadingSceneBehaviour::ShowFailure(LoadingFailure failure) {
    GameMaster* master = Master();
    const std::string prev = master ? master->prevSceneName : std::string();
    const std::string next = master ? master->nextSceneName : std::string();
    const bool menuDone = master && master->checkedUpdate[0];
    ShowDialog(LoadingDialogs::Failure(failure, prev, next, menuDone));
}

void LoadingSceneBehaviour::ShowDialog(const LoadingDialog& dialog) {
    if (dialog.buttonB.empty())
        infoWindow.ShowInfoWindow(dialog.questionID, 0, dialog.text, dialog.buttonA, false);
    else
        infoWindow.ShowInfoWindow(dialog.questionID, 0, dialog.text, dialog.buttonA, dialog.buttonB, false);
}

void LoadingSceneBehaviour::PostStatus(const std::string& text) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::LOADING_STATUS_UPDATE, this, DvPayload(text));
}

// Expects a fraction from 0 to 1, so a caller holding a value from 0 to 100 divides it first.
void LoadingSceneBehaviour::PostPercentage(float fraction) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::LOADING_PERCENTAGE_UPDATE, this,
                                                      DvPayload(fraction));
}

// Can be called with no load held and more than once: the reset clears the handle, and the
// IsReleased test keeps it from being released twice. Without a catalogue only the reference is
// dropped.
void LoadingSceneBehaviour::ReleaseBulkLoad() {
    if (loadedObjects && !loadedObjects->IsReleased())
        if (engine::AssetCatalogue* catalogue = Catalogue()) catalogue->Release(loadedObjects);
    loadedObjects.reset();
}

}  // namespace vexor
