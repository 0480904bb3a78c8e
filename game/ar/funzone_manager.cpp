/*
 * Runs the selfie booth: masks chosen by paging, photos on a tap and videos on a hold. The settled
 * page selects the mask and the face tracker's overlay, and the tracker's composed frame is the
 * source of photos and video frames alike. A press only sets a flag; Update() times it, and the
 * release, or the time limit, decides whether a photo is taken or a recording ends. Both paths
 * meet in ShowCapture(), which fills temp2D and the preview, and SavePicture() then stores temp2D
 * in the album.
 */
#include "game/ar/funzone_manager.h"

#include "engine/animation/animator.h"
#include "engine/ar/face_session.h"
#include "engine/ar/media_capture.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/screen.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "game/ar/funzone_pictures.h"
#include "game/ar/object_3d.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

const char* const FunzoneManager::kSafetyMessage =
    "WARNING \n Playing augmented reality content is fun, so you might lost track of the real environment.For your "
    "own safety, please always be aware of your surrounding when using the app. Parental supervision is also "
    "recommended when playing augmented reality \n\nPERHATIAN \nBermain augmented reality memang seru, sehingga "
    "kadang membuat kita mengabaikan kondisi lingkungan di sekitar. Demi keselamatan, waspadalah terhadap kondisi "
    "lingkungan saat menggunakan app ini. Supervisi orangtua juga disarankan saat bermain augmented reality.";

// Both registrations need their exact counterpart in OnDisable(), because the notification center
// is shared and keeps its own list of handlers.
void FunzoneManager::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&FunzoneManager::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
    center.AddObserver(DvHandler::Of<&FunzoneManager::OnFaceTrigger>(this), DvMessageCenter::FACE_TRIGGER);
}

void FunzoneManager::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&FunzoneManager::OnBack>(this), DvMessageCenter::UIBUTTON_BACK_BUTTON);
    center.RemoveObserver(DvHandler::Of<&FunzoneManager::OnFaceTrigger>(this), DvMessageCenter::FACE_TRIGGER);
}

// Sets portrait orientation, fills in the recorder and gallery if the scene did not set them, and
// builds masks and icons in the order of faceCID. That order matters: page n, facesList[n] and
// faceCID[n] must describe the same face.
void FunzoneManager::Start() {
    if (auto* screen = runtime().FindService<engine::Screen>())
        screen->SetOrientation(engine::ScreenOrientation::Portrait);
    Show(enableWhenCaptured, false);
    infoWindow_.ShowInfoWindow(0, kSafetyMessage, true);
    if (buttonImage && !uiSpriteButton.empty()) buttonImage->SetSprite(uiSpriteButton.front());
    if (!control) control = runtime().FindService<engine::ar::ScreenRecorder>();
    if (!gallery) gallery = runtime().FindService<engine::ar::Gallery>();

    runtime().log().Info("ready");
    GameMaster* master = GameMaster::instance;
    facesList.clear();
    for (const std::string& face : faceCID) {
        engine::GameObject* mask =
            master ? InstantiateLoaded(runtime(), *master, face + "_MASK", headContainer) : nullptr;
        // A mask missing from content keeps its place (null) so that pages and masks stay in step.
        if (mask) mask->SetActive(false);
        facesList.push_back(mask);
        // The icon is created even when its mask is missing, so the number of pages still matches
        // the number of faces.
        engine::GameObject* icon = runtime().CreateGameObject(face + "_MASKICON", iconContainer);
        MakeIcon(icon, face + "_MASKICON");
        if (snapper) snapper->AddPage(icon);
    }
    if (snapper) {
        // The layout is updated after all pages are added and before the listener is attached.
        snapper->UpdateLayout();
        // The snapper may settle while the scene is torn down, after this component is gone.
        std::weak_ptr<engine::GameObject> self = gameObject().shared_from_this();
        pageListener_ = snapper->onPageSettled.AddListener([this, self](int) {
            if (const auto alive = self.lock(); alive && !alive->IsDestroyed()) CheckSnap();
        });
    }
    StartRoutine(StartingSequence());
}

// Waits a second, asks for the camera if permission is not yet held, and then makes the first mask
// selection, without which no mask shows until a page settles.
engine::Routine FunzoneManager::StartingSequence() {
    runtime().log().Info("starting sequence");
    co_await engine::WaitForSeconds(1);
    if (faceTracker && faceTracker->Session() && !faceTracker->Session()->HasCameraPermission())
        faceTracker->Session()->RequestCameraPermission();
    CheckSnap();
}

// Called once from StartingSequence() and again whenever a page settles. It hides all masks before
// showing one, so it needs no memory of the previous page and can be repeated freely.
void FunzoneManager::CheckSnap() {
    const int page = snapper ? snapper->currentPage() : 0;
    for (engine::GameObject* mask : facesList)
        if (mask) mask->SetActive(false);
    // The range check covers an empty face list, where even page 0 has no entry.
    if (page >= 0 && page < int(facesList.size())) {
        if (facesList[page]) facesList[page]->SetActive(true);
        // The overlay is built from the icon's picture, not the mask model, so a face whose mask
        // is missing can still get one.
        if (faceTracker && GameMaster::instance)
            faceTracker->overlay = OverlayOf(*GameMaster::instance, faceCID[page] + "_MASKICON");
    }
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{1}));
}

void FunzoneManager::OnFaceTrigger(DvSender, const DvPayload& e) {
    if (!frameAnim) return;
    // True in the payload means that no face is seen. A payload without a bool counts as false,
    // which hides the frame.
    const bool noFace = e.ValueOr<bool>(false);
    frameAnim->gameObject().SetActive(noFace);
    if (noFace) {
        frameAnim->SetSpeed(1);
        frameAnim->Play("IntroFrame", 0);
    }
}

void FunzoneManager::StartPressButtonCapture() {
    buttonPress = true;
}

// Turns the length of a press into an action. At 0.25 seconds a frame, the fourth frame reaches
// exactly 1.0, which is not past the limit, and the fifth, at 1.25, starts the recording.
void FunzoneManager::Update() {
    if (buttonPress) {
        const float dt = runtime().time().deltaTime;
        timerButtonPress += dt;
        if (timerButtonPress > kHoldToRecord) {
            if (!startRecordVideo) {
                runtime().log().Info("RECORDING...");
                StartRecording();
                startRecordVideo = true;
            } else {
                // Recording time counts from the frame after the start, separately from the press,
                // so the 16 seconds do not include the first second of holding.
                timerRecord += dt;
                // Reaching the limit runs the same code as a release. It clears buttonPress, so
                // the real release that comes later does nothing.
                if (timerRecord >= kMaxRecord) StartUpPressButtonCapture();
            }
        }
    }
    if (startRecordVideo) RecordFrame();
}

// Forgets the last video and resets the frame clock before trying to start. If the recorder, the
// gallery or the path is missing, the error is logged and RecordFrame() adds nothing, because the
// recorder is not recording.
void FunzoneManager::StartRecording() {
    Show(disableWhenCapture, false);
    lastVideo_.clear();
    recordClock_ = 0;
    std::filesystem::path path;
    std::string error;
    if (!control || !gallery) {
        runtime().log().Error("FunzoneManager: no screen recorder or gallery in this run; the video is not kept");
        return;
    }
    // The order of the two calls matters: ReservePath() supplies the path that the recorder writes
    // to, and if it fails the recorder is not started.
    if (!gallery->ReservePath(kAlbum, kVideoName, path, error) || !control->StartRecording(path, kVideoFps, error))
        runtime().log().Error("FunzoneManager: cannot record: " + error);
}

void FunzoneManager::RecordFrame() {
    if (!control || !control->IsRecording() || !faceTracker) return;
    // The screen is recorded at the video's own rate, whatever the camera's and the game's rates are.
    recordClock_ -= runtime().time().deltaTime;
    if (recordClock_ > 0) return;
    recordClock_ += 1.0 / kVideoFps;
    // A slow frame adds one picture, not several. After 0.1 seconds the clock goes from 0 to -0.1,
    // then to about -0.067, and is reset to 1/30, which drops the backlog.
    if (recordClock_ < 0) recordClock_ = 1.0 / kVideoFps;
    control->AddFrame(faceTracker->ComposedFrame());
}

// Does nothing unless a recording is running, so the release handler and OnDestroy() can both call
// it without checking. lastVideo_ is set only when the recorder reports success.
void FunzoneManager::StopRecording() {
    if (!control || !control->IsRecording()) return;
    std::filesystem::path path;
    int frames = 0;
    std::string error;
    if (control->StopRecording(path, frames, error)) {
        lastVideo_ = path.string();
        runtime().log().Info("FunzoneManager: video of " + std::to_string(frames) + " frames saved to " + lastVideo_);
    } else {
        runtime().log().Warning("FunzoneManager: no video kept: " + error);
    }
}

void FunzoneManager::StartUpPressButtonCapture() {
    // A release after the recording already ended at its limit is not a new tap.
    if (!buttonPress) return;
    buttonPress = false;
    timerButtonPress = 0;
    // No recording has started, so the press was a tap: a hold of 0.4 seconds, for example, ends
    // here as a photo.
    if (!startRecordVideo) {
        Show(disableWhenCapture, false);
        StartRoutine(TakePhoto());
        return;
    }
    // The file is closed before the flags are cleared and the preview appears. Resetting
    // timerRecord gives the next recording its full 16 seconds.
    StopRecording();
    startRecordVideo = false;
    timerRecord = 0;
    // The preview shows the video's last picture, so that what is on screen (and what "save" keeps) is this
    // capture, never an earlier photo.
    ShowCapture(faceTracker ? faceTracker->ComposedFrame() : engine::ar::CameraFrame{});
    runtime().log().Info(" END RECORDING...");
}

// The objects hidden by the caller must be gone from the screen before it is read, hence the wait
// for the end of the frame.
engine::Routine FunzoneManager::TakePhoto() {
    co_await engine::EndOfFrame{};
    ShowCapture(faceTracker ? faceTracker->ComposedFrame() : engine::ar::CameraFrame{});
}

// Copies the picture into temp2D, registers it under a new key and shows the preview objects.
// Photos and ended videos both come through here, so temp2D always matches the preview's latest
// capture.
void FunzoneManager::ShowCapture(const engine::ar::CameraFrame& picture) {
    temp2D = picture;
    if (temp2D.Empty()) {
        // A dark camera still gives a picture of the screen's size.
        temp2D.width = 720;
        temp2D.height = 1280;
        // Three values a pixel, all zero: 720 x 1280 x 3 = 2,764,800. The cast makes the
        // multiplication run in size_t.
        temp2D.pixels.assign(std::size_t(temp2D.width) * temp2D.height * 3, 0);
    }
    if (GameMaster* master = GameMaster::instance) {
        // The previous capture's entry is removed first, so at most one capture of this component
        // stays registered.
        if (!photoKey_.empty()) master->loadedObjects.erase(photoKey_);
        photoKey_ = "FUNZONE_PHOTO_" + std::to_string(++photoCount_);
        master->loadedObjects[photoKey_] = TextureAsset(photoKey_, temp2D);
    }
    if (enableWhenCaptured.size() > 1 && enableWhenCaptured[1]) {
        if (auto* preview = enableWhenCaptured[1]->GetComponent<engine::UIImage>()) preview->SetSprite(photoKey_);
    }
    Show(enableWhenCaptured, true);
}

// Stores temp2D as it stands, so a capture must have been shown before. On failure the preview
// stays open and the picture is kept, which lets the user try again; success returns to the live
// view.
void FunzoneManager::SavePicture() {
    auto& log = runtime().log();
    // This logs whether a gallery exists; no permission is asked for here.
    log.Info(std::string("Permission result: ") + (gallery ? "Granted" : "Denied"));
    std::filesystem::path path;
    std::string error;
    const bool saved = gallery && gallery->SavePicture(kAlbum, kPhotoName, temp2D, path, error);
    log.Info(std::string("Media save result: ") + (saved ? "True" : "False") + " " + path.string());
    if (!saved) {
        log.Warning("FunzoneManager: " + (gallery ? error : std::string("no gallery in this run")));
        return;
    }
    RetakePicture();
}

// Reverses the hiding done for a capture. It leaves temp2D and the registered picture alone; the
// next capture replaces them.
void FunzoneManager::RetakePicture() {
    Show(disableWhenCapture, true);
    Show(enableWhenCaptured, false);
}

void FunzoneManager::OnBack(DvSender, const DvPayload&) {
    // ChangeScene() uses the GameMaster without a test, so it must exist here; leaving_ stops a
    // second departure.
    if (leaving_ || !GameMaster::instance) return;
    StartRoutine(ChangeScene());
}

engine::Routine FunzoneManager::ChangeScene() {
    leaving_ = true;
    auto& center = DvNotificationCenter::instance();
    center.PostNotification(DvMessageCenter::VEXORPOSE_CHANGE_POSE, this, DvPayload(std::int32_t{0}));
    GameMaster::instance->nextSceneName = "MainMenu_Scene";
    center.PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, DvPayload(std::int32_t{0}));
    // The landscape switch waits until the enclosure message has had curtainSeconds to play, so
    // the layout does not turn while the booth is still in view.
    co_await engine::WaitForSeconds(curtainSeconds);
    if (auto* screen = runtime().FindService<engine::Screen>())
        screen->SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    runtime().LoadScene("Loading_Scene");
}

void FunzoneManager::OnDestroy() {
    // A video still running when the scene goes is kept, not lost.
    StopRecording();
    // The GameMaster's registry is not owned by this scene, so the last capture's entry has to be
    // removed by hand.
    if (GameMaster* master = GameMaster::instance; master && !photoKey_.empty()) master->loadedObjects.erase(photoKey_);
}

// Null entries are skipped, so the scene may leave gaps in either list.
void FunzoneManager::Show(const std::vector<engine::GameObject*>& objects, bool shown) {
    for (engine::GameObject* object : objects)
        if (object) object->SetActive(shown);
}

void FunzoneCaptureButton::OnPointerDown(const engine::PointerEventData&) {
    if (manager) manager->StartPressButtonCapture();
}

// A release without a matching press is passed on too; the manager ignores it through buttonPress.
void FunzoneCaptureButton::OnPointerUp(const engine::PointerEventData&) {
    if (manager) manager->StartUpPressButtonCapture();
}

}  // namespace vexor
