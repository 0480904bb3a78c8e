/*
 * Connects the scene's image targets to the AR session and turns its results into target callbacks
 * and notifications. Start indexes the targets by name, loads their databases and opens the
 * camera; Update then looks up the name the tracker reports in that index. The found and lost
 * flags limit the notifications to changes of state. A null session pointer means there is no AR
 * here, and the later methods then leave the session alone.
 */
#include "game/ar/dv_image_tracker.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/ar/ar_session.h"
#include "engine/ar/image_target_behaviour.h"
#include "engine/ar/target_database.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/render/camera_background.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

void DvImageTracker::Start() {
    cameraBackgroundBehaviour = runtime().FindService<engine::ar::ArSession>();
    if (!cameraBackgroundBehaviour) {
        runtime().log().Error("DvImageTracker: no camera background in the scene; the camera and tracking stay off");
        // Posted even without a session, so the notification tells that start-up is over, not that
        // there is a picture.
        PostCameraReady();
        return;
    }
    // The picture the tracker sees fills the screen behind the scene.
    auto* background = gameObject().AddComponent<engine::CameraBackground>();
    // The session pointer is captured by value instead of `this`, so the source keeps working
    // after OnDestroy clears the member. The session must outlive the background, which gets a
    // pointer to the pixels.
    background->source = [session = cameraBackgroundBehaviour] {
        const engine::ar::CameraFrame& frame = session->Background();
        if (frame.Empty()) return engine::CameraBackground::Frame{};
        return engine::CameraBackground::Frame{frame.pixels.data(), frame.width, frame.height, session->FramesTaken()};
    };
    // Tracking runs at the camera's pace: 60 frames per second without vertical sync.
    if (auto* device = runtime().FindService<engine::Device>()) {
        device->SetVSyncCount(0);
        device->SetTargetFrameRate(60);
    }

    imageTrackablesMap.clear();
    // Names are the keys: if two targets share one, the later replaces the earlier and alone
    // receives tracking callbacks.
    for (auto* target : runtime().FindObjectsOfType<engine::ar::ImageTargetBehaviour>(true))
        imageTrackablesMap[target->targetName] = target;

    auto& session = *cameraBackgroundBehaviour;
    session.StartTracker();
    const auto* folders = runtime().FindService<engine::DataFolders>();
    std::set<std::string> absent;
    // Runs per target, not per database, so targets that share a file add it repeatedly. A failure
    // is logged and the loop goes on with the next target.
    for (const auto& [name, target] : imageTrackablesMap) {
        if (target->databaseFile.empty()) continue;
        if (target->storage == engine::ar::TargetStorage::Content) {
            // Loaded with the scene's asset groups, its size and hash checked; the tracker reads and checks the rest.
            const engine::BinaryFile* file = nullptr;
            if (GameMaster::instance) {
                const auto& registry = GameMaster::instance->loadedObjects;
                if (const auto it = registry.find(target->databaseFile); it != registry.end())
                    file = it->second.As<engine::BinaryFile>();
            }
            if (!file || file->typeName != engine::ar::kTargetDatabaseType) {
                // insert().second is true only the first time, so three targets naming the same
                // absent file give one message.
                if (absent.insert(target->databaseFile).second)
                    runtime().log().Error("DvImageTracker: the loaded content has no target database \"" +
                                          target->databaseFile + "\"; its targets cannot be recognised");
                continue;
            }
            session.AddDatabase(file->path);
        } else if (target->storage == engine::ar::TargetStorage::Packaged) {
            // Without a DataFolders service the path is taken relative to the working directory.
            const std::string folder = folders ? folders->PackagedFolder().string() : std::string(".");
            session.AddDatabase(folder + "/" + target->databaseFile);
        } else {
            // For any other storage the file name is used as the path, unchanged.
            session.AddDatabase(target->databaseFile);
        }
        if (!session.LoadDatabases())
            runtime().log().Error("DvImageTracker: " + session.LastError() + "; its targets cannot be recognised");
    }
    // A database that loads but lacks some of the scene's targets was made for other pictures (or holds only a few
    // cards on purpose, as the demo's does): those cards cannot be recognised.
    std::vector<std::string> missing;
    for (const auto& [name, target] : imageTrackablesMap) {
        if (target->databaseFile.empty()) continue;
        bool known = false;
        for (std::size_t i = 0; i < session.Tracker().TargetCount() && !known; ++i)
            known = session.Tracker().TargetName(int(i)) == name;
        if (!known) missing.push_back(name);
    }
    // Stays quiet when the tracker knows no target at all, as the lack is then not limited to some
    // cards. At most five names are listed: with 7 missing, the message counts 7, names five and
    // ends in ", ...".
    if (!missing.empty() && session.Tracker().TargetCount() > 0) {
        std::string names;
        for (std::size_t i = 0; i < missing.size() && i < 5; ++i)
            names += (i ? ", " : "") + missing[i];
        runtime().log().Warning("DvImageTracker: the loaded target databases lack " + std::to_string(missing.size()) +
                                " of the scene's targets (" + names + (missing.size() > 5 ? ", ..." : "") +
                                "); rebuild them from the current cards");
    }
    // A camera that cannot open is denied: the picture stays dark and nothing is shown about it.
    if (!session.StartCamera()) {
        runtime().log().Warning("DvImageTracker: camera denied: " + session.LastError());
        // When the camera does open, Update posts this with the first state it receives instead.
        PostCameraReady();
    }
}

void DvImageTracker::PostCameraReady() {
    if (cameraReadyPosted_) return;
    // Set before posting, so a listener that leads back here cannot cause a second notification.
    cameraReadyPosted_ = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::AR_CAMERA_READY, this);
}

void DvImageTracker::Update() {
    if (!cameraBackgroundBehaviour) return;
    // Every target is first told that tracking failed, and the recognised one is then told of
    // success. The order must stay: reversed, the failure would overrule the success of the same
    // frame.
    for (auto& [name, target] : imageTrackablesMap)
        target->OnTrackFail();
    const auto state = cameraBackgroundBehaviour->Update();
    // Without a new state the flags stay as they are, so a gap in the camera's frames is not
    // reported as a loss.
    if (!state) return;
    auto& center = DvNotificationCenter::instance();
    PostCameraReady();
    trackingCount = int(state->targets.size());
    if (trackingCount == 0) {
        // Posts the loss once; further frames without targets end here until something is found
        // again.
        if (trackingLost) return;
        trackingFound = false;
        trackingLost = true;
        center.PostNotification(DvMessageCenter::AR_TRACKING_LOST, this);
        return;
    }
    // Only the first target is acted on, in whatever tracking mode, though trackingCount counts
    // them all.
    const auto& first = state->targets.front();
    const auto it = imageTrackablesMap.find(first.name);
    // A name that is in a database but not in the scene changes no flag and sends nothing.
    if (it == imageTrackablesMap.end()) return;
    it->second->OnTrackSuccess(first.id, first.name, first.pose);
    // Going straight from one picture to another, with no empty frame between, moves
    // OnTrackSuccess to the new target but posts no second notification.
    if (trackingFound) return;
    trackingFound = true;
    trackingLost = false;
    center.PostNotification(DvMessageCenter::AR_TRACKING_FOUND, this,
                            DvPayload::Ref(it->second->gameObject().shared_from_this()));
}

// Pausing stops the tracker before the camera that feeds it; resuming starts them in the reverse
// order.
void DvImageTracker::OnApplicationPause(bool paused) {
    if (!cameraBackgroundBehaviour) return;
    if (paused) {
        cameraBackgroundBehaviour->StopTracker();
        cameraBackgroundBehaviour->StopCamera();
    } else {
        cameraBackgroundBehaviour->StartCamera();
        cameraBackgroundBehaviour->StartTracker();
    }
}

// The three mode setters pass straight to the session and do nothing when there is none.
void DvImageTracker::SetNormalMode() {
    if (cameraBackgroundBehaviour) cameraBackgroundBehaviour->SetTrackingMode(engine::ar::TrackingMode::Normal);
}
void DvImageTracker::SetExtendedMode() {
    if (cameraBackgroundBehaviour) cameraBackgroundBehaviour->SetTrackingMode(engine::ar::TrackingMode::Extended);
}
void DvImageTracker::SetMultiMode() {
    if (cameraBackgroundBehaviour) cameraBackgroundBehaviour->SetTrackingMode(engine::ar::TrackingMode::Multi);
}

// The session is a service that this component does not own, so its mode is put back to normal and
// its tracker and camera are shut down. The tracker is stopped before it is destroyed.
void DvImageTracker::OnDestroy() {
    imageTrackablesMap.clear();
    if (!cameraBackgroundBehaviour) return;
    cameraBackgroundBehaviour->SetTrackingMode(engine::ar::TrackingMode::Normal);
    cameraBackgroundBehaviour->StopTracker();
    cameraBackgroundBehaviour->DestroyTracker();
    cameraBackgroundBehaviour->StopCamera();
    // From here on Update, the pause handler and the mode setters return without touching the
    // session.
    cameraBackgroundBehaviour = nullptr;
}

}  // namespace vexor
