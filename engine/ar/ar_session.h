#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ar/camera_source.h"
#include "engine/ar/image_tracker.h"

namespace engine::ar {

/// The camera and image tracker of a running game, as a runtime service: what a scan scene's tracker component
/// drives. The camera source is chosen by whoever runs the game (a device, a video, frames a test injects).
///
/// Databases are added by path and become recognisable at `LoadDatabases`; a file that fails to load is logged by
/// the caller through `LastError` and leaves its targets unrecognisable.
class ArSession {
public:
    explicit ArSession(std::unique_ptr<ICameraSource> camera);
    ~ArSession();

    /// Permission is granted when the camera opens; a camera that cannot open is denied and stays dark.
    bool StartCamera();
    void StopCamera();
    bool CameraRunning() const;
    CameraPermission Permission() const;

    void StartTracker();
    void StopTracker();
    /// Forgets every loaded target and any added database.
    void DestroyTracker();
    bool TrackerRunning() const;
    void SetTrackingMode(TrackingMode mode);
    TrackingMode Mode() const;

    void AddDatabase(const std::string& path);
    /// Loads the added databases; false when one of them failed (its reason in `LastError`). A file already loaded
    /// or already failed is not read again.
    bool LoadDatabases();
    const std::string& LastError() const { return error_; }

    /// Takes the camera's next frame and tracks it. Nothing while the camera gives no frame (stopped, denied,
    /// between frames); a frame with a stopped tracker gives a state with no target.
    std::optional<TrackingState> Update();
    /// The picture of the last state, drawn as the scene's background.
    const CameraFrame& Background() const { return background_; }
    /// Frames taken since the camera started.
    long FramesTaken() const { return frames_; }

    ImageTracker& Tracker() { return *tracker_; }
    ICameraSource& Camera() { return *camera_; }

private:
    std::unique_ptr<ICameraSource> camera_;
    std::unique_ptr<ImageTracker> tracker_ = std::make_unique<ImageTracker>();
    std::vector<std::string> pending_;
    std::vector<std::string> loaded_;
    std::vector<std::string> failed_;
    CameraFrame background_;
    long frames_ = 0;
    std::string error_;
};

}  // namespace engine::ar
