#pragma once

#include <map>
#include <string>

#include "engine/core/component.h"

namespace engine::ar {
class ArSession;
class ImageTargetBehaviour;
}  // namespace engine::ar

namespace vexor {

/// The scan scenes' driver of the camera and image tracker (the runtime's `engine::ar::ArSession`). When the scene
/// starts it loads the databases its targets name and starts the tracker and the camera; every frame it turns the
/// tracking result into `AR_TRACKING_FOUND` (the found target's object) and `AR_TRACKING_LOST`. It posts
/// `AR_CAMERA_READY` once the camera's first frame arrives, which opens the scan scenes' curtains; a camera that
/// cannot run (denied, or no camera at all) posts it at once, so the scene opens on a dark camera instead of staying
/// behind its closed curtain.
///
/// Only target 0 of a result is used, and the found event is not repeated while some target stays tracked.
class DvImageTracker : public engine::Component {
public:
    std::map<std::string, engine::ar::ImageTargetBehaviour*> imageTrackablesMap;
    /// The session that gives the camera picture (the scene's camera background); null when the runtime has none.
    engine::ar::ArSession* cameraBackgroundBehaviour = nullptr;
    bool trackingFound = false;
    bool trackingLost = true;
    int trackingCount = 0;

    /// App pause and resume, from whoever runs the game: pause stops the tracker and the camera; resume starts the
    /// camera and then the tracker.
    void OnApplicationPause(bool paused);

    void SetNormalMode();
    void SetExtendedMode();
    void SetMultiMode();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void PostCameraReady();
    bool cameraReadyPosted_ = false;
};

}  // namespace vexor
