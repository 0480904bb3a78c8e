#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/ar/camera_source.h"
#include "engine/ar/face_tracker.h"

namespace engine::ar {

/// The front camera and the face tracker of a running game, as a runtime service: what a face-mask scene drives,
/// in the operations a face-tracking SDK offers. The camera source is chosen by whoever runs the game.
///
/// The camera permission is granted when the camera opens (`RequestCameraPermission` or `SetupCamera`); a camera
/// that cannot open is denied and stays dark. The preview-start callback runs once per camera start, from the
/// `Update` that takes the first frame, with that frame and the preview's rotation (0: the sources here give
/// upright pictures).
class FaceSession {
public:
    using PreviewStarted = std::function<void(const CameraFrame& preview, int rotationDegrees)>;

    explicit FaceSession(std::unique_ptr<ICameraSource> camera,
                         std::string detectorPath = FaceTracker::DefaultDetectorPath());
    ~FaceSession();

    bool HasCameraPermission() const;
    /// Opens the camera if it is not open; answers whether the permission is granted now.
    bool RequestCameraPermission();

    /// Loads the face detector; below 0 when it cannot be loaded.
    int InitTracker();
    bool TrackerReady() const;
    /// Starts the camera for a preview of the asked size and rate; the source may give another size (a file gives
    /// its own), which the preview callback reports. False when the camera is denied.
    bool SetupCamera(int width, int height, int fps, bool front);
    void SetPreviewStarted(PreviewStarted callback) { previewStarted_ = std::move(callback); }

    /// Takes the camera's next frame and looks for the face in it; false when no new frame came.
    bool Update();
    /// The last frame taken.
    const CameraFrame& Preview() const { return preview_; }
    /// Frames taken since the camera started.
    long Frames() const { return frames_; }

    /// The 30 landmarks of the last frame as x, y pairs in frame pixels: 30, or 0 when there is no face.
    int GetLandmarks(std::array<float, 2 * kFaceLandmarks>& points) const;
    /// The head's pose for the row-major intrinsic matrix (column-major 16 floats, see `FaceTracker`); false when
    /// there is no face.
    bool GetHeadTransform(const std::array<float, 9>& intrinsic, std::array<float, 16>& transform) const;
    bool GetScale3D(std::array<float, 3>& scale) const;
    /// Stops the camera and unloads the detector.
    void Terminate();

    int RequestedWidth() const { return width_; }
    int RequestedHeight() const { return height_; }
    int RequestedFps() const { return fps_; }
    bool FrontCamera() const { return front_; }
    ICameraSource& Camera() { return *camera_; }
    const std::string& LastError() const { return error_; }

private:
    std::unique_ptr<ICameraSource> camera_;
    std::string detectorPath_;
    FaceTracker tracker_;
    PreviewStarted previewStarted_;
    CameraFrame preview_;
    long frames_ = 0;
    int found_ = 0;
    int width_ = 0, height_ = 0, fps_ = 0;
    bool front_ = true;
    std::string error_;
};

}  // namespace engine::ar
