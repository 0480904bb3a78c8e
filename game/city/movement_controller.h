#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class CharacterController;
}

namespace vexor {

/// Moves a character model on its character controller, relative to the camera, with gravity; and warps it.
///
/// Each frame the model is moved down by `gravity` x frame time. `Move` turns the model towards the input's
/// direction (unless the rotation is locked) by `rotationSpeed` per step and moves it at `movementSpeed` (car
/// form, or robot form above half input) or a quarter of it (walking). HACKNSLASH_PLAYER_WARP places the model with
/// its collider off, turned on again 0.2 s later. Without a character controller the transform is moved directly.
class MovementController : public engine::Component {
public:
    float movementSpeed = 20;
    float speedSmoothTime = 0.1f;
    float rotationSpeed = 0.1f;
    float currentSpeed = 0;
    float gravity = 9.8f;
    engine::CharacterController* controller = nullptr;

    /// One movement step from a stick input and the camera's basis.
    void Move(engine::Vec2 input, engine::Vec3 camForward, engine::Vec3 camRight, VexorState state, bool lockRotation);
    void Warp(engine::Vec3 position);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Displace(engine::Vec3 motion);
    void OnWarp(DvSender sender, const DvPayload& e);
    engine::Routine EnableColliderLater();
};

}  // namespace vexor
