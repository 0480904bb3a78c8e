/*
 * Builds the poster scene's console and characters once, then shows one character whenever the
 * tracker reports the poster. Notifications drive it: camera ready starts the build, found
 * attaches the container to the poster's object, lost hides it and returns it to its default
 * parent, and back leaves the scene. The flags init, building_ and leaving_ keep these steps from
 * overlapping. The selected key links a find to the loss that follows it, because the loss hides
 * the model that the find chose.
 */
#include "game/ar/dv_poster_scan_behaviour.h"

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/ui/turntable.h"
#include "game/ar/funzone_pictures.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

// Shown by Start() through the information window, in English and then in Indonesian.
const char* const DvPosterScanBehaviour::kSafetyMessage =
    "WARNING \n Playing augmented reality content is fun, so you might lost track of the real environment.For your "
    "own safety, please always be aware of your surrounding when using the app. Parental supervision is also "
    "recommended when playing augmented reality \n\nPERHATIAN \nBermain augmented reality memang seru, sehingga "
    "kadang membuat kita mengabaikan kondisi lingkungan di sekitar. Demi keselamatan, waspadalah terhadap kondisi "
    "lingkungan saat menggunakan app ini. Supervisi orangtua juga disarankan saat bermain augmented reality.";

// The four registrations must match the four removals in OnDisable() pair by pair, handler and
// message, since the notification center is a shared instance that outlives a disabled component.
void DvPosterScanBehaviour::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&DvPosterScanBehaviour::OnCameraReady>(this), DvMessageCenter::AR_CAMERA_READY);
    center.AddObserver(DvHandler::Of<&DvPosterScanBehaviour::OnTrackingFound>(this),
                       DvMessageCenter::AR_TRACKING_FOUND);
    center.AddObserver(DvHandler::Of<&DvPosterScanBehaviour::OnTrackingLost>(this), DvMessageCenter::AR_TRACKING_LOST);
    center.AddObserver(DvHandler::Of<&DvPosterScanBehaviour::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
}

void DvPosterScanBehaviour::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&DvPosterScanBehaviour::OnCameraReady>(this), DvMessageCenter::AR_CAMERA_READY);
    center.RemoveObserver(DvHandler::Of<&DvPosterScanBehaviour::OnTrackingFound>(this),
                          DvMessageCenter::AR_TRACKING_FOUND);
    center.RemoveObserver(DvHandler::Of<&DvPosterScanBehaviour::OnTrackingLost>(this),
                          DvMessageCenter::AR_TRACKING_LOST);
    center.RemoveObserver(DvHandler::Of<&DvPosterScanBehaviour::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
}

// The container starts hidden, so the console and models that BuildContent() puts under it stay
// out of sight until a find activates it.
void DvPosterScanBehaviour::Start() {
    if (objectsContainer) objectsContainer->SetActive(false);
    infoWindow_.ShowInfoWindow(0, kSafetyMessage, true);
}

void DvPosterScanBehaviour::OnCameraReady(DvSender, const DvPayload&) {
    // building_ stays true after the build, so a later camera-ready message, during or after it,
    // never creates a second console.
    if (building_ || init) return;  // the content is built the first time only
    building_ = true;
    StartRoutine(BuildContent());
}

// Places the console under the container and the models under the console's turntable. The
// turntable is looked up first because it is the parent of the models. The ready flag and the
// enclosure message come last, one frame after the objects are created.
engine::Routine DvPosterScanBehaviour::BuildContent() {
    instantiated3D.clear();
    runtime().log().Info("spawn object");
    GameMaster* master = GameMaster::instance;
    engine::GameObject* console =
        master ? InstantiateLoaded(runtime(), *master, kConsoleKey, objectsContainer) : nullptr;
    if (console) {
        console->SetActive(true);
        // The console's turntable holds the character; without one, the console itself does.
        vexorContainer = console;
        // The first direct child with a Turntable wins; deeper descendants are not searched.
        for (engine::GameObject* child : console->children()) {
            if (child->GetComponent<engine::Turntable>()) {
                vexorContainer = child;
                break;
            }
        }
        // The scale is taken here, while it is still untouched, because a loss sets it to zero and
        // a find needs the real value to restore it.
        turntableScale_ = vexorContainer->transform().localScale();
    } else {
        runtime().log().Error("DvPosterScanBehaviour: no " + std::string(kConsoleKey) + " to show on the poster");
    }
    for (const std::string& key : listCID) {
        runtime().log().Info("spawn " + key);
        engine::GameObject* model =
            master && vexorContainer ? InstantiateLoaded(runtime(), *master, key, vexorContainer) : nullptr;
        // A key without a model gets no map entry, so Model() returns null for it and its callers
        // skip it.
        if (!model) continue;
        model->SetActive(false);
        // The map holds weak references: the scene owns the models, and an entry here does not
        // keep one alive.
        instantiated3D[key] = model->shared_from_this();
    }
    co_await engine::NextFrame{};
    init = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{1}));
}

// Returns null for an unknown key, an expired reference or a destroyed object. The pointer carries
// no ownership, so use it at once and do not store it.
engine::GameObject* DvPosterScanBehaviour::Model(const std::string& key) const {
    auto it = instantiated3D.find(key);
    if (it == instantiated3D.end()) return nullptr;
    auto model = it->second.lock();
    return model && !model->IsDestroyed() ? model.get() : nullptr;
}

void DvPosterScanBehaviour::OnTrackingFound(DvSender, const DvPayload& e) {
    const auto poster = e.GetRef<engine::GameObject>();
    if (!poster || poster->IsDestroyed()) return;
    // The report comes before the content check, so a find counts even while the console is still
    // being built. The routine is started on the GameMaster, not on this component.
    if (GameMaster* master = GameMaster::instance) master->StartRoutine(master->SendKivetsToServer(kPosterCID));
    trackedMarker = poster;
    if (!init || listCID.empty()) return;  // nothing is shown before the content is built
    auto* random = runtime().FindService<engine::Random>();
    // With three keys the draw is Range(0, 3) and its result indexes the list directly. Without a
    // random service the first key is used.
    selectedCID = listCID[std::size_t(random ? random->Range(0, int(listCID.size())) : 0)];
    if (engine::GameObject* model = Model(selectedCID)) model->SetActive(true);
    // The turntable was shrunk to nothing when the poster was lost; it grows back with the content.
    if (vexorContainer) vexorContainer->transform().SetLocalScale(turntableScale_);
    if (objectsContainer) {
        objectsContainer->SetParent(poster.get(), false);
        objectsContainer->SetActive(true);
    }
}

// Undoes what OnTrackingFound() did. The container must leave the poster's object here, so that it
// does not stay attached to a marker that is no longer tracked.
void DvPosterScanBehaviour::OnTrackingLost(DvSender, const DvPayload&) {
    if (vexorContainer) vexorContainer->transform().SetLocalScale({0, 0, 0});
    if (engine::GameObject* model = Model(selectedCID)) model->SetActive(false);
    trackedMarker.reset();
    if (objectsContainer) {
        objectsContainer->SetActive(false);
        objectsContainer->SetParent(defaultContainerPos, false);
    }
}

void DvPosterScanBehaviour::OnBack(DvSender, const DvPayload&) {
    // ChangeScene() uses the GameMaster without a test, so this check is its precondition;
    // leaving_ makes repeated back presses harmless.
    if (!GameMaster::instance || leaving_) return;
    StartRoutine(ChangeScene("MainMenu_Scene"));
}

engine::Routine DvPosterScanBehaviour::ChangeScene(std::string sceneName) {
    leaving_ = true;
    // The destination is handed over through the GameMaster, because the scene loaded below is the
    // loading scene and not the destination itself.
    GameMaster::instance->nextSceneName = sceneName;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{0}));
    // The enclosure message goes out first, and the wait, 0.7 seconds by default, gives it time to
    // play before the scene is replaced.
    co_await engine::WaitForSeconds(curtainSeconds);
    runtime().LoadScene("Loading_Scene");
}

}  // namespace vexor
