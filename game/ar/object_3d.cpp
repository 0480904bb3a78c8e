/*
 * Drives face tracking from one notification to a per-frame loop. OnGameDataReady prepares the
 * dots and the session, then asks for the camera; when the preview starts, OnPreviewStarted
 * computes the calibration and camera framing and sets `initDone`. From then on Update passes each
 * new camera frame to Track, which moves the anchor, mask and dots. ComposedFrame is pulled by
 * callers and reuses the landmarks and the face flag Track left behind. A null `session_` turns
 * tracking off throughout.
 */
#include "game/ar/object_3d.h"

#include <string>

#include "engine/ar/face_session.h"
#include "engine/ar/media_capture.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/camera_background.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void Object3D::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&Object3D::OnGameDataReady>(this),
                                                 DvMessageCenter::DATA_GAMEDATA_READY);
}

void Object3D::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&Object3D::OnGameDataReady>(this),
                                                    DvMessageCenter::DATA_GAMEDATA_READY);
}

void Object3D::OnGameDataReady(DvSender, const DvPayload&) {
    // Set-up runs once: a repeated notification would add a second preview and a new set of dots.
    // The flag is set before anything can fail, so a failed start is not tried again.
    if (setUp_) return;
    setUp_ = true;
    auto& log = runtime().log();
    if (anchor3D && !anchor3D->children().empty()) {
        head = anchor3D->children().front();
        // The authored scale is kept as the base, because Track overwrites the head's scale each
        // frame and multiplying the current one would compound.
        headScale = head->transform().localScale();
    }
    markers.clear();
    for (int i = 0; i < kPoints; ++i) {
        const std::string name = "Marker" + std::to_string(i);
        engine::GameObject* dot = marker.empty() ? runtime().CreateGameObject(name, anchor2D)
                                                 : runtime().Instantiate(marker, {}, {}, anchor2D, name);
        // A dot that cannot be made is skipped, so `markers` may hold fewer than kPoints; Track
        // loops over its real size for that reason.
        if (!dot) continue;
        dot->transform().SetLocalScale({5, 5, 5});
        dot->SetActive(false);
        markers.push_back(dot);
    }

    session_ = runtime().FindService<engine::ar::FaceSession>();
    if (!session_) {
        // No front camera in this run: the scene stays on a dark camera without a mask.
        log.Error("Failed to initialize tracker.");
        log.Error("Object3D: the run has no front camera; the face cannot be tracked");
        return;
    }
    if (session_->InitTracker() < 0) {
        log.Error("Failed to initialize tracker.");
        log.Error("Object3D: " + session_->LastError());
        // With the pointer cleared, Update and ComposedFrame return early and the scene goes on
        // without tracking.
        session_ = nullptr;
        return;
    }
    log.Info("Tracker initialization succeeded");
    // This object is the preview surface: the front camera's picture on a quad the main camera shows.
    auto* preview = gameObject().AddComponent<engine::CameraBackground>();
    preview->placement = engine::CameraBackground::Placement::Surface;
    // Captures the session pointer, not this component. The frame it returns points into the
    // session's pixels without copying them, and carries the frame count along with them.
    preview->source = [session = session_] {
        const engine::ar::CameraFrame& frame = session->Preview();
        if (frame.Empty()) return engine::CameraBackground::Frame{};
        return engine::CameraBackground::Frame{frame.pixels.data(), frame.width, frame.height, session->Frames()};
    };
    if (auto* device = runtime().FindService<engine::Device>()) device->SetTargetFrameRate(60);
    // Registered before SetupCamera, so that a preview starting during that call is not missed.
    session_->SetPreviewStarted(
        [this](const engine::ar::CameraFrame& preview, int rotation) { OnPreviewStarted(preview, rotation); });
    // A refusal is only logged: the session stays, but `initDone` remains false until a preview
    // starts, so Track does not run.
    if (!session_->SetupCamera(1280, 720, 60, frontal))
        log.Warning("Object3D: camera denied: " + session_->LastError());
}

void Object3D::OnPreviewStarted(const engine::ar::CameraFrame& preview, int rotation) {
    const float w = float(preview.width), h = float(preview.height);
    // The matrix is 3x3 by rows: 0 and 4 hold the focal length, 2 and 5 the picture's centre. A
    // 1280x720 preview gives 640 and 360.
    intrinsic_camera_matrix[0] = focalLength;
    intrinsic_camera_matrix[4] = focalLength;
    intrinsic_camera_matrix[2] = w / 2;
    intrinsic_camera_matrix[5] = h / 2;
    // Has to come before the camera fitting below, which reads `fovx` and `fovy`.
    engine::ar::FaceTracker::Calibrate(intrinsic_camera_matrix, preview.width, preview.height, fovx, fovy);

    // The preview surface is this object: the picture's size in world units, its corner at its parent's origin,
    // and the parent turned with the preview and moved so that the picture's centre sits at the origin.
    auto& surface = transform();
    surface.SetLocalScale({w, h, 1});
    surface.SetLocalPosition({w / 2, h / 2, 1});
    // The parent's offset is turned too, because its rotation swings the surface's centre away
    // from (w/2, h/2); an unturned offset would cancel it only at rotation 0.
    const engine::Quat turn = engine::Quat::Euler(0, 0, float(rotation));
    if (engine::GameObject* parent = gameObject().parent())
        parent->transform().SetLocalPosition(turn * engine::Vec3(-w / 2, -h / 2, 0));
    if (engine::GameObject* parent = gameObject().parent()) parent->transform().SetLocalRotation(turn);

    float screenW = 1280, screenH = 720;
    if (const auto* device = runtime().FindService<engine::Device>()) {
        screenW = float(device->ScreenWidth());
        screenH = float(device->ScreenHeight());
    }
    const auto* screen = runtime().FindService<engine::Screen>();
    const bool portrait = screen && screen->orientation() == engine::ScreenOrientation::Portrait;
    // A portrait screen is taller than wide, whatever size the window reported before it turned.
    if (portrait == (screenW > screenH)) std::swap(screenW, screenH);
    // The preview is fitted into the screen whole, as it shows after its turn: a quarter turn swaps its sides.
    const bool sideways = rotation % 180 != 0;
    const float shownW = sideways ? h : w, shownH = sideways ? w : h;
    if (!portrait) {
        // `k` is the share of the screen's width the picture fills at full height. A 640x480
        // picture on a 1920x1080 screen gives 0.75, so the AR view starts at 0.125 and leaves
        // equal bars on both sides.
        const float k = shownW * screenH / (shownH * screenW);
        if (mainCamera) mainCamera->orthographicSize = shownH / 2;
        if (ARCamera) {
            ARCamera->rect = engine::ScreenRect{{(1 - k) / 2, 0}, {k, 1}};
            ARCamera->fieldOfView = fovy;
        }
    } else {
        // Here the width is filled and `f` is how much taller the screen is than the picture. A
        // 480x640 picture on a 720x1440 screen gives 1.5: the main camera's half height grows from
        // 320 to 480, and the AR view takes 1/1.5 of the height, centred.
        const float f = screenH / screenW * shownW / shownH;
        if (mainCamera) mainCamera->orthographicSize = f * shownH / 2;
        if (ARCamera) {
            ARCamera->rect = engine::ScreenRect{{0, (1 - 1 / f) / 2}, {1, 1 / f}};
            ARCamera->fieldOfView = fovx;
        }
    }
    // The head pose gets the same turn as the preview, or the mask would not line up with the
    // turned picture.
    adjustMatrix = engine::Mat4::Rotate(turn);
    initDone = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this,
                                                      DvPayload(std::int32_t{1}));
}

void Object3D::Update() {
    // `frames_` counts new camera frames even before `initDone`, so ComposedFrame can already
    // deliver a picture without a mask.
    if (!session_ || !session_->Update()) return;
    ++frames_;
    if (initDone) Track();
}

void Object3D::Track() {
    auto& center = DvNotificationCenter::instance();
    if (session_->GetLandmarks(trackPoints) <= 0) {
        faceFound_ = false;
        // `trigerOnce` is true while a missing face has been announced. It limits the post and the
        // hiding of the anchor to the first faceless frame; the face branch below clears it and
        // does the reverse.
        if (!trigerOnce) {
            trigerOnce = true;
            center.PostNotification(DvMessageCenter::FACE_TRIGGER, this, DvPayload(true));
            if (anchor3D) anchor3D->SetActive(false);
        }
        return;
    }
    faceFound_ = true;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        // The points are x, y pairs: dot 3 reads entries 6 and 7.
        markers[i]->transform().SetLocalPosition({trackPoints[2 * i], trackPoints[2 * i + 1], 0});
        markers[i]->SetActive(drawMarkers);
    }
    session_->GetHeadTransform(intrinsic_camera_matrix, headMatrix);
    transformationM.m = headMatrix;
    ARM = adjustMatrix * transformationM;
    engine::Vec3 position, scale;
    engine::Quat rotation;
    // When the matrix cannot be decomposed, the anchor keeps its previous pose for this frame.
    if (anchor3D && ARM.Decompose(position, rotation, scale)) {
        anchor3D->transform().SetLocalPosition(position);
        anchor3D->transform().SetLocalRotation(rotation);
        anchor3D->transform().SetLocalScale(scale);
    }
    session_->GetScale3D(trackerScale);
    if (head)
        head->transform().SetLocalScale(
            {trackerScale[0] * headScale.x, trackerScale[1] * headScale.y, trackerScale[2] * headScale.z});
    // Comes after the pose and scale are set, so the mask reappears on the new face and not where
    // the last one was lost.
    if (trigerOnce) {
        trigerOnce = false;
        center.PostNotification(DvMessageCenter::FACE_TRIGGER, this, DvPayload(false));
        if (anchor3D) anchor3D->SetActive(true);
    }
}

// Composes at most once per camera frame. `composedAt_` starts at -1 and `frames_` at 0, so the
// first call with a session gets past the check. A changed `overlay` shows only from the next
// frame on. The reference is to a member that later calls overwrite, so a caller that keeps the
// picture must copy it.
const engine::ar::CameraFrame& Object3D::ComposedFrame() {
    if (!session_ || composedAt_ == frames_) return composed_;
    composedAt_ = frames_;
    // A copy, so that the mask is drawn on it and not on the session's own preview.
    composed_ = session_->Preview();
    if (faceFound_ && !overlay.Empty()) {
        std::array<engine::Vec2, kPoints> landmarks;
        for (int i = 0; i < kPoints; ++i)
            landmarks[i] = {trackPoints[2 * i], trackPoints[2 * i + 1]};
        engine::ar::DrawFaceOverlay(composed_, landmarks, overlay);
    }
    return composed_;
}

void Object3D::OnDestroy() {
    if (session_) {
        // The callback captures this component, so it is removed before the session is shut down.
        session_->SetPreviewStarted(nullptr);
        session_->Terminate();
    }
    session_ = nullptr;
}

}  // namespace vexor
