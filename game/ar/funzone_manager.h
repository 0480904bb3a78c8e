#pragma once

#include <string>
#include <vector>

#include "engine/ar/camera_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/input/pointer_handlers.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class Animator;
class GameObject;
class PageSnapper;
class UIImage;
namespace ar {
class Gallery;
class ScreenRecorder;
}  // namespace ar
}  // namespace engine

namespace vexor {

class Object3D;

/// "FunZone_Scene", the selfie booth: the masks of `faceCID` on the tracked head, one shown at a time as the icon
/// snapper's page; the capture button takes a photo on a tap and records a video while held past a second (up to
/// 16 seconds); a photo can be saved to the gallery album "Brivanta Vexor", a video goes there when it ends.
///
/// Photos and videos are what the screen shows; in a run without a screen to read, the camera picture with the
/// mask drawn over the face (`Object3D::ComposedFrame`).
class FunzoneManager : public engine::Component {
public:
    static const char* const kSafetyMessage;
    static constexpr const char* kAlbum = "Brivanta Vexor";
    static constexpr const char* kPhotoName = "Vexor2_Screenshoot.png";
    static constexpr const char* kVideoName = "Vexor2_Video.avi";
    static constexpr float kHoldToRecord = 1;
    static constexpr float kMaxRecord = 16;
    static constexpr int kVideoFps = 30;

    engine::GameObject* headContainer = nullptr;
    engine::GameObject* iconContainer = nullptr;
    engine::PageSnapper* snapper = nullptr;
    /// The screen recorder; found in the runtime at start when not set.
    engine::ar::ScreenRecorder* control = nullptr;
    std::vector<std::string> faceCID;
    std::vector<engine::GameObject*> facesList;
    engine::Animator* frameAnim = nullptr;
    std::vector<engine::GameObject*> disableWhenCapture;
    /// Its second entry holds the preview picture.
    std::vector<engine::GameObject*> enableWhenCaptured;
    engine::UIImage* buttonImage = nullptr;
    std::vector<std::string> uiSpriteButton;
    engine::ar::CameraFrame temp2D;
    bool buttonPress = false;
    bool startRecordVideo = false;
    float timerButtonPress = 0;
    float timerRecord = 0;
    double curtainSeconds = 0.7;
    /// Where photos and videos are read from (the face tracker) and kept (the gallery; found in the runtime at start
    /// when not set).
    Object3D* faceTracker = nullptr;
    engine::ar::Gallery* gallery = nullptr;

    FunzoneManager() : infoWindow_(this) {}
    InformationWindowData& infoWindowData() { return infoWindow_.infoWindowData; }

    void StartPressButtonCapture();
    void StartUpPressButtonCapture();
    void SavePicture();
    void RetakePicture();
    void CheckSnap();

    /// The registry key of the last capture's picture (shown in the preview): the photo, or a video's last picture.
    const std::string& PhotoKey() const { return photoKey_; }
    /// The last video recorded into the gallery; empty when none.
    const std::string& LastVideo() const { return lastVideo_; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBack(DvSender sender, const DvPayload& e);
    void OnFaceTrigger(DvSender sender, const DvPayload& e);
    engine::Routine StartingSequence();
    engine::Routine TakePhoto();
    /// Keeps `picture` as `temp2D`, shows it in the preview and shows the `enableWhenCaptured` objects.
    void ShowCapture(const engine::ar::CameraFrame& picture);
    engine::Routine ChangeScene();
    void StartRecording();
    void StopRecording();
    void Show(const std::vector<engine::GameObject*>& objects, bool shown);
    void RecordFrame();

    InformationWindowClient infoWindow_;
    int pageListener_ = 0;
    double recordClock_ = 0;
    int photoCount_ = 0;
    std::string photoKey_;
    std::string lastVideo_;
    bool leaving_ = false;
};

/// The capture button's pointer: pressed and released, wherever the release is.
class FunzoneCaptureButton : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler {
public:
    FunzoneManager* manager = nullptr;
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
};

}  // namespace vexor
