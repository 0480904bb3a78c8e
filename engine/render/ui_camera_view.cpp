#include "engine/render/ui_camera_view.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

void UICameraView::SetCamera(Camera* camera) {
    camera_ = camera;
    cameraObject_ = camera ? camera->gameObject().Ref() : std::weak_ptr<GameObject>();
}

Camera* UICameraView::camera() const {
    const auto object = cameraObject_.lock();
    if (!object || object->IsDestroyed()) return nullptr;
    // The camera may have been removed from a live object.
    for (const auto& component : object->components())
        if (component.get() == camera_) return camera_;
    return nullptr;
}

}  // namespace engine
