/*
 * Handles a scan from the moment a card is recognised until it is lost. OnTrackingFound checks the
 * marker, lets Process update and save the progress, lets ShowCharacter bring up the picture or
 * model, starts the server report and hangs the container on the card. OnTrackingLost undoes the
 * visible part through HideShown, which relies on `shownId_`, `showing_` and `objectIs3D` as
 * ShowCharacter left them. OnBack picks the scene to return to and ChangeScene carries out the
 * exit.
 */
#include "game/ar/scan_kivets_manager.h"

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

const char* const ScanKivetsManager::kSafetyMessage =
    "WARNING \n Playing augmented reality content is fun, so you might lost track of the real environment.For your "
    "own safety, please always be aware of your surrounding when using the app. Parental supervision is also "
    "recommended when playing augmented reality \n\nPERHATIAN \nBermain augmented reality memang seru, sehingga "
    "kadang membuat kita mengabaikan kondisi lingkungan di sekitar. Demi keselamatan, waspadalah terhadap kondisi "
    "lingkungan saat menggunakan app ini. Supervisi orang tua juga disarankan saat bermain augmented reality.";

namespace {

std::string Highlight(const std::string& name) {
    return "<color=#67DDFF><size=+10>" + name + "</size></color>";
}

/// Whether a city run asked for this scan (a building wants one particular Kivet).
bool CityRunInProgress(const GameMaster& master) {
    return master.coreMapStatus.hasVisitCoreMap;
}

}  // namespace

// Each registration here has its match in OnDisable, with the same handler and message; one left
// behind would still point at this component.
void ScanKivetsManager::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&ScanKivetsManager::OnCameraReady>(this), DvMessageCenter::AR_CAMERA_READY);
    center.AddObserver(DvHandler::Of<&ScanKivetsManager::OnTrackingFound>(this), DvMessageCenter::AR_TRACKING_FOUND);
    center.AddObserver(DvHandler::Of<&ScanKivetsManager::OnTrackingLost>(this), DvMessageCenter::AR_TRACKING_LOST);
    center.AddObserver(DvHandler::Of<&ScanKivetsManager::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
}

void ScanKivetsManager::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&ScanKivetsManager::OnCameraReady>(this), DvMessageCenter::AR_CAMERA_READY);
    center.RemoveObserver(DvHandler::Of<&ScanKivetsManager::OnTrackingFound>(this), DvMessageCenter::AR_TRACKING_FOUND);
    center.RemoveObserver(DvHandler::Of<&ScanKivetsManager::OnTrackingLost>(this), DvMessageCenter::AR_TRACKING_LOST);
    center.RemoveObserver(DvHandler::Of<&ScanKivetsManager::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
}

void ScanKivetsManager::Start() {
    instantiated3D.clear();
    infoWindow_.ShowInfoWindow(0, kSafetyMessage, true);
    GameMaster* master = GameMaster::instance;
    // The target line is posted only when a particular Kivet was asked for. TargetHelperBehaviour
    // puts it on screen.
    if (master && !master->selectedScanCID.empty()) {
        DvNotificationCenter::instance().PostNotification(
            DvMessageCenter::AR_TARGET_MESSAGE, this,
            DvPayload("Scan Kivets\n" + Highlight(NameOf(master->selectedScanCID))));
    }
}

std::string ScanKivetsManager::NameOf(const std::string& id) const {
    // The Mordak card's id has no variant suffix, unlike kMordakType, so its name comes from a
    // constant and not from the look-up. Another id without character data is shown as it stands.
    if (id == kMordakMarker) return kMordakName;
    const GameMaster* master = GameMaster::instance;
    const CharacterData* data = master ? master->GetCharData(id) : nullptr;
    return data ? data->charName : id;
}

void ScanKivetsManager::OnCameraReady(DvSender, const DvPayload&) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{1}));
}

void ScanKivetsManager::OnTrackingFound(DvSender, const DvPayload& e) {
    const auto marker = e.GetRef<engine::GameObject>();
    if (!marker || marker->IsDestroyed()) {
        runtime().log().Warning("ScanKivetsManager: AR_TRACKING_FOUND without a marker");
        return;
    }
    trackedMarker = marker;
    GameMaster* master = GameMaster::instance;
    // Process and ShowCharacter dereference the game master, and Process the progress, without a
    // check of their own; this one covers them.
    if (!master || !master->playerData) {
        runtime().log().Error("ScanKivetsManager: no game master or progress; the scan is not counted");
        return;
    }
    const std::string id = marker->name();
    // During a city run a different Kivet is dropped entirely: no unlock, no energy, no character
    // and no report.
    if (CityRunInProgress(*master) && id != master->selectedScanCID) return;
    Process(id);
    ShowCharacter(id);
    // Runs on the game master, so the report is not tied to this component. It starts for each
    // accepted scan, even when Process found the energy already refilled today.
    master->StartRoutine(master->SendKivetsToServer(id));
    if (objectsContainer) {
        // Under the marker, the container and what it holds follow the card.
        objectsContainer->SetParent(marker.get(), false);
        objectsContainer->SetActive(true);
    }
}

// Has three outcomes: a first scan unlocks and fills energy, the first scan on a later day refills
// it, and another on the same day only shows a message. Needs a game master with progress loaded.
void ScanKivetsManager::Process(const std::string& id) {
    GameMaster& master = *GameMaster::instance;
    PlayerData& progress = *master.playerData;
    const auto* calendar = runtime().FindService<engine::Calendar>();
    // Without a calendar service the day check and the stored times use a default DateTime.
    const engine::DateTime now = calendar ? calendar->Now() : engine::DateTime();
    const std::string name = NameOf(id);
    runtime().log().Info("scan " + id);
    if (progress.VexorGetUnlocked(id)) {
        // Only the character data is looked up under the variant's id; progress stays filed under
        // the card's own id, BOS_MORDAK.
        const std::string typeId = id == kMordakMarker ? kMordakType : id;
        const CharacterData* data = master.GetCharData(typeId);
        // An unlocked character of this type gets neither energy nor a message, but the caller
        // still shows and reports it.
        if (data && data->charType == 4) return;
        // Compares calendar days, not elapsed hours: a scan at 23:50 and another at 00:10 refills,
        // one at 00:10 and another at 23:50 the same day does not. A last scan dated after today
        // does not refill either.
        if (progress.VexorGetLastScan(id).Date() < now.Date()) {
            progress.VexorSetEnergy(id, 3);
            progress.VexorSetLastScan(id, now);
            // Saved after both changes, so the new energy and the scan day that blocks another
            // refill are stored together.
            master.SavePlayerData();
            infoWindow_.ShowInfoWindow(0, "Kamu berhasil mengisi energy \n" + Highlight(name), true);
        } else {
            infoWindow_.ShowInfoWindow(
                0, "Hari ini kamu sudah mengisi energy \n" + Highlight(name) + " \n \nIsilah kembali esok hari!", true);
        }
        return;
    }
    infoWindow_.ShowInfoWindow(0, "Kamu berhasil mendapatkan Kivets \n" + Highlight(name), true);
    progress.VexorSetUnlocked(id, true, now);
    progress.VexorSetEnergy(id, 3);
    progress.VexorSeGymEnergy(id, 3);
    master.SavePlayerData();
    runtime().log().Info("unlocked " + id);
}

void ScanKivetsManager::ShowCharacter(const std::string& id) {
    GameMaster& master = *GameMaster::instance;
    // Takes the text before the first underscore: "BOS_MORDAK" gives "BOS". An id without one is
    // used whole, as `substr` accepts `npos`.
    const std::string prefix = id.substr(0, id.find('_'));
    if (prefix == "VXR" || prefix == "BOS") {
        std::shared_ptr<engine::GameObject> pose;
        // Poses are kept by card id and reused on a rescan. The map holds weak pointers, so a pose
        // destroyed elsewhere is noticed here and made anew.
        if (auto it = instantiated3D.find(id); it != instantiated3D.end()) pose = it->second.lock();
        if (!pose || pose->IsDestroyed()) {
            // The Mordak card borrows the variant's model: BOS_MORDAK looks up
            // "BOS_MORDAK_A_POSE".
            const std::string key = std::string(id == kMordakMarker ? kMordakType : id) + "_POSE";
            const engine::Asset* asset = master.GetLoadedObject(key);  // a missing key is logged by the look-up
            const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
            engine::GameObject* made =
                model ? runtime().Instantiate(engine::TemplateData{model->templateName, key, model->data}, {}, {},
                                              vexorContainer, key)
                      : nullptr;
            if (!made) {
                runtime().log().Error("ScanKivetsManager: no pose model " + key);
                // Leaves before `shownId_` and `showing_` are set, so a failed model is not
                // recorded as shown.
                return;
            }
            pose = made->shared_from_this();
            instantiated3D[id] = pose;
        }
        pose->SetActive(true);
        if (effect3D) effect3D->SetActive(true);
        objectIs3D = true;
    } else if (prefix == "CHR") {
        if (!image2DRenderer) return;
        const std::string key = "POWER_" + id;
        // The key changes only if the sprite is found; otherwise the renderer keeps the one it
        // had.
        if (master.GetSprite(key, 100)) image2DRenderer->spriteKey = key;
        image2DRenderer->gameObject().SetActive(true);
        if (effect2D) effect2D->SetActive(true);
        objectIs3D = false;
    } else {
        return;
    }
    shownId_ = id;
    showing_ = true;
}

// Does nothing when no character is showing, so a loss after an ignored or failed scan is
// harmless. A pose is switched off, not destroyed, which lets ShowCharacter reuse it.
void ScanKivetsManager::HideShown() {
    if (!showing_) return;
    if (objectIs3D) {
        if (auto it = instantiated3D.find(shownId_); it != instantiated3D.end()) {
            if (auto pose = it->second.lock(); pose && !pose->IsDestroyed()) pose->SetActive(false);
        }
        if (effect3D) effect3D->SetActive(false);
    } else {
        if (image2DRenderer) image2DRenderer->gameObject().SetActive(false);
        if (effect2D) effect2D->SetActive(false);
    }
    showing_ = false;
    shownId_.clear();
}

void ScanKivetsManager::OnTrackingLost(DvSender, const DvPayload&) {
    HideShown();
    trackedMarker.reset();
    if (objectsContainer) {
        objectsContainer->SetActive(false);
        // Taken back from the marker, so the container does not stay attached to a card that is no
        // longer tracked.
        objectsContainer->SetParent(defaultContainerPos, false);
    }
}

void ScanKivetsManager::OnBack(DvSender, const DvPayload&) {
    GameMaster* master = GameMaster::instance;
    // `leaving_` is set by ChangeScene and makes further presses do nothing while the curtain
    // closes.
    if (!master || leaving_) return;
    if (CityRunInProgress(*master)) {
        // A city run keeps `selectedScanCID`, as the building's request still stands.
        StartRoutine(ChangeScene(master->prevSceneName));
    } else {
        // The Kivet a city building asked for no longer applies once the player is back on the menu.
        master->selectedScanCID.clear();
        StartRoutine(ChangeScene("MainMenu_Scene"));
    }
}

// The name is taken by value because a coroutine may outlive its caller's string; its own copy
// lives in the coroutine frame.
engine::Routine ScanKivetsManager::ChangeScene(std::string sceneName) {
    leaving_ = true;
    // The destination travels in `nextSceneName`, while the scene loaded below is Loading_Scene.
    GameMaster::instance->nextSceneName = sceneName;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{0}));
    // Gives the curtain time to close, so the switch is not seen.
    co_await engine::WaitForSeconds(curtainSeconds);
    runtime().LoadScene("Loading_Scene");
}

}  // namespace vexor
