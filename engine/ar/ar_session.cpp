/*
 * Drives a camera and an image tracker frame by frame: the camera's picture goes into a shared
 * background buffer, which the tracker then processes. Database paths wait in a list until they
 * are loaded into the tracker, so the loading call must follow the adding ones. Camera and tracker
 * start and stop separately.
 */
#include "engine/ar/ar_session.h"

#include <algorithm>

namespace engine::ar {

ArSession::ArSession(std::unique_ptr<ICameraSource> camera) : camera_(std::move(camera)) {}
ArSession::~ArSession() = default;

bool ArSession::StartCamera() {
    // A camera already running keeps its frame count; only a real start attempt resets it.
    if (camera_->IsRunning()) return true;
    frames_ = 0;
    if (!camera_->Start()) {
        error_ = camera_->Error();
        return false;
    }
    return true;
}

void ArSession::StopCamera() {
    camera_->Stop();
}
bool ArSession::CameraRunning() const {
    return camera_->IsRunning();
}
CameraPermission ArSession::Permission() const {
    return camera_->Permission();
}

void ArSession::StartTracker() {
    tracker_->Start();
}
void ArSession::StopTracker() {
    tracker_->Stop();
}
void ArSession::DestroyTracker() {
    tracker_ = std::make_unique<ImageTracker>();
    // The path lists go with the old tracker: a path left in `loaded_` would be skipped and not
    // reach the new one.
    pending_.clear();
    loaded_.clear();
    failed_.clear();
}
bool ArSession::TrackerRunning() const {
    return tracker_->IsRunning();
}
void ArSession::SetTrackingMode(TrackingMode mode) {
    tracker_->SetTrackingMode(mode);
}
TrackingMode ArSession::Mode() const {
    return tracker_->Mode();
}

void ArSession::AddDatabase(const std::string& path) {
    pending_.push_back(path);
}

bool ArSession::LoadDatabases() {
    // Only a failure met in this call gives false; a path that failed in an earlier call is
    // skipped.
    bool ok = true;
    for (const auto& path : pending_) {
        // A database named by several targets is added once per target; it is read once, and a file that failed
        // is not read (nor reported) again.
        if (std::find(loaded_.begin(), loaded_.end(), path) != loaded_.end() ||
            std::find(failed_.begin(), failed_.end(), path) != failed_.end())
            continue;
        TargetDatabase database;
        if (!database.Load(path, error_)) {
            failed_.push_back(path);
            ok = false;
            continue;
        }
        tracker_->AddDatabase(database);
        loaded_.push_back(path);
    }
    pending_.clear();
    return ok;
}

std::optional<TrackingState> ArSession::Update() {
    if (!camera_->IsRunning() || !camera_->Read(background_)) return std::nullopt;
    ++frames_;
    return tracker_->Process(background_);
}

}  // namespace engine::ar
