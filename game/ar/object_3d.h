#pragma once

#include <array>
#include <vector>

#include "engine/ar/camera_source.h"
#include "engine/core/component.h"
#include "engine/core/mat4.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Camera;
class GameObject;
namespace ar {
class FaceSession;
}
}  // namespace engine

namespace vexor {

/// The fun zone's face tracking (the runtime's `engine::ar::FaceSession`, the front camera): once the scene's data
/// are ready it starts the tracker and the camera, fits the cameras to the preview when it starts, and every frame
/// places the 3D anchor (and the mask on it) at the head's pose and the 30 landmark dots on the face. Each change
/// between "no face" and "a face" posts `FACE_TRIGGER` once (true: no face); nothing is posted before the first
/// frame without a face.
///
/// `ComposedFrame` is the camera picture with the shown mask drawn over the face: what a photo or a video holds in
/// a run without a screen to read.
class Object3D : public engine::Component {
public:
    static constexpr int kPoints = 30;

    /// Template name of a landmark dot; empty: bare objects.
    std::string marker;
    std::vector<engine::GameObject*> markers;
    bool drawMarkers = false;
    std::array<float, 2 * kPoints> trackPoints{};
    std::array<float, 3> trackerScale{1, 1, 1};
    float fovx = 0;
    float fovy = 0;
    std::array<float, 16> headMatrix{};
    engine::Mat4 transformationM;
    engine::Mat4 adjustMatrix;
    engine::Mat4 ARM;
    bool initDone = false;
    float focalLength = 5120;
    engine::GameObject* anchor2D = nullptr;
    engine::GameObject* anchor3D = nullptr;
    engine::Camera* ARCamera = nullptr;
    /// The orthographic camera that shows the preview surface.
    engine::Camera* mainCamera = nullptr;
    /// The first child of the 3D anchor, found at set-up; its scale follows the face's.
    engine::GameObject* head = nullptr;
    engine::Vec3 headScale{1, 1, 1};
    std::array<float, 9> intrinsic_camera_matrix{5120, 0, 320, 0, 5120, 240, 0, 0, 1};
    bool trigerOnce = false;
    bool frontal = true;
    /// The picture drawn over the face in `ComposedFrame` (the shown mask's artwork); empty: none.
    engine::ar::CameraFrame overlay;

    /// Whether the tracker found a face in the last frame.
    bool FaceFound() const { return faceFound_; }
    /// The last camera picture with `overlay` drawn over the face, made when asked for; empty before a frame.
    const engine::ar::CameraFrame& ComposedFrame();
    /// Camera frames tracked so far; a new count means a new picture.
    long Frames() const { return frames_; }
    engine::ar::FaceSession* Session() const { return session_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnGameDataReady(DvSender sender, const DvPayload& e);
    void OnPreviewStarted(const engine::ar::CameraFrame& preview, int rotation);
    void Track();

    engine::ar::FaceSession* session_ = nullptr;
    bool setUp_ = false;
    bool faceFound_ = false;
    long frames_ = 0;
    long composedAt_ = -1;
    engine::ar::CameraFrame composed_;
};

}  // namespace vexor
