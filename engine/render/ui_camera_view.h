#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {

class Camera;
class GameObject;

/// A UI element that shows what a camera sees, the way a picture of a camera's output sits among the UI: the camera
/// draws into the element's rect at the element's place in the UI's draw order (over the UI drawn before it, under
/// what is drawn after it, clipped by the masks above it). The camera keeps its pose, projection, clear flags and
/// culling mask; its viewport becomes the element's rect and its aspect the rect's. While a shown, active view
/// holds it, the camera draws nowhere else; a camera that is inactive, disabled or destroyed shows nothing.
class UICameraView : public Component {
public:
    void SetCamera(Camera* camera);
    /// The camera shown; null when none is set or its object is gone.
    Camera* camera() const;

private:
    Camera* camera_ = nullptr;
    std::weak_ptr<GameObject> cameraObject_;
};

}  // namespace engine
