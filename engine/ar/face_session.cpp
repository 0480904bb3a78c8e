/*
 * Passes each camera frame to the face tracker and keeps the landmark count in `found_`, which the
 * landmark, pose and scale getters check before asking the tracker. Frames arrive only while the
 * camera runs, and a face can be found only after `InitTracker` has loaded the detector.
 */
#include "engine/ar/face_session.h"

namespace engine::ar {

FaceSession::FaceSession(std::unique_ptr<ICameraSource> camera, std::string detectorPath)
    : camera_(std::move(camera)), detectorPath_(std::move(detectorPath)) {}
FaceSession::~FaceSession() = default;

bool FaceSession::HasCameraPermission() const {
    return camera_->Permission() == CameraPermission::Granted;
}

bool FaceSession::RequestCameraPermission() {
    if (!camera_->IsRunning()) {
        frames_ = 0;
        if (!camera_->Start()) error_ = camera_->Error();
    }
    return HasCameraPermission();
}

int FaceSession::InitTracker() {
    const int result = tracker_.Initialise(detectorPath_);
    if (result < 0) error_ = "cannot load the face detector " + detectorPath_;
    return result;
}

bool FaceSession::TrackerReady() const {
    return tracker_.Initialised();
}

bool FaceSession::SetupCamera(int width, int height, int fps, bool front) {
    // The asked values are only recorded; the camera is started without them, and one already
    // running is left as it is.
    width_ = width;
    height_ = height;
    fps_ = fps;
    front_ = front;
    return RequestCameraPermission();
}

bool FaceSession::Update() {
    if (!camera_->IsRunning() || !camera_->Read(preview_)) return false;
    // The callback runs before tracking, so the getters called from inside it still answer for the
    // frame before.
    if (frames_++ == 0 && previewStarted_) previewStarted_(preview_, 0);
    found_ = tracker_.Track(preview_);
    return true;
}

int FaceSession::GetLandmarks(std::array<float, 2 * kFaceLandmarks>& points) const {
    if (found_ <= 0) return 0;
    const auto& landmarks = tracker_.Landmarks();
    for (int i = 0; i < kFaceLandmarks; ++i) {
        points[2 * i] = landmarks[i].x;
        points[2 * i + 1] = landmarks[i].y;
    }
    return kFaceLandmarks;
}

bool FaceSession::GetHeadTransform(const std::array<float, 9>& intrinsic, std::array<float, 16>& transform) const {
    if (found_ <= 0) return false;
    transform = tracker_.HeadTransform(intrinsic);
    return true;
}

bool FaceSession::GetScale3D(std::array<float, 3>& scale) const {
    if (found_ <= 0) return false;
    const Vec3 s = tracker_.Scale();
    scale = {s.x, s.y, s.z};
    return true;
}

void FaceSession::Terminate() {
    camera_->Stop();
    tracker_.Terminate();
    // Without this the getters would go on reporting a face after the tracker has dropped its
    // landmarks.
    found_ = 0;
}

}  // namespace engine::ar
