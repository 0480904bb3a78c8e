/*
 * Turns stick input, gravity and warps into motion of one character. Gravity from Update and steps
 * from Move both pass through Displace, which chooses between the character controller and the
 * bare transform. A warp switches that controller off for a moment, and both kinds of motion pause
 * until the delayed routine switches it on.
 */
#include "game/city/movement_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void MovementController::Awake() {
    if (!controller) controller = gameObject().GetComponent<engine::CharacterController>();
}

void MovementController::OnEnable() {
    AddObserver(this, DvHandler::Of<&MovementController::OnWarp>(this), DvMessageCenter::HACKNSLASH_PLAYER_WARP);
    // A warp's collider wait ends with the object's deactivation (the intro hides the robot right after its spawn
    // warp): take it up again, or the robot would stay without its collider and never move.
    if (controller && !controller->enabled()) StartRoutine(EnableColliderLater());
}

void MovementController::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&MovementController::OnWarp>(this), DvMessageCenter::HACKNSLASH_PLAYER_WARP);
}

void MovementController::Update() {
    const float dt = runtime().time().deltaTime;
    // The fall has constant speed and does not build up: at 9.8 a frame of 0.02 s lowers the model
    // by 0.196.
    if (dt > 0) Displace({0, -gravity * dt, 0});
}

void MovementController::Displace(engine::Vec3 motion) {
    // A controller that exists but is off blocks the motion; the transform is moved directly only
    // when there is none.
    if (controller && controller->isActiveAndEnabled())
        controller->Move(motion);
    else if (!controller)
        transform().Translate(motion);
}

void MovementController::Move(engine::Vec2 input, engine::Vec3 camForward, engine::Vec3 camRight, VexorState state,
                              bool lockRotation) {
    // Height is dropped so that a camera looking down does not push the model into the ground.
    const engine::Vec3 forward{camForward.x, 0, camForward.z};
    const engine::Vec3 right{camRight.x, 0, camRight.z};
    // Normalizing leaves the stick's strength out of the direction; it counts only in the choice
    // of speed below.
    const engine::Vec3 direction = (forward * input.y + right * input.x).Normalized();
    if (direction.SqrLength() <= 0) {
        currentSpeed = 0;
        return;
    }
    if (!lockRotation) {
        const engine::Quat target = engine::Quat::LookRotation(direction);
        // Each call closes a fraction of the remaining angle, a tenth by default, whatever the
        // frame time.
        transform().SetRotation(engine::Quat::Slerp(transform().rotation(), target, rotationSpeed));
    }
    const bool running = state == VexorState::VexorState_CAR || input.Length() > 0.5f;
    currentSpeed = running ? movementSpeed : movementSpeed * 0.25f;
    Displace(direction * currentSpeed * runtime().time().deltaTime);
}

void MovementController::Warp(engine::Vec3 position) {
    if (controller) controller->SetEnabled(false);
    transform().SetPosition(position);
    if (controller) StartRoutine(EnableColliderLater());
}

void MovementController::OnWarp(DvSender, const DvPayload& e) {
    if (const auto* position = e.TryGet<engine::Vec3>()) Warp(*position);
}

engine::Routine MovementController::EnableColliderLater() {
    co_await engine::WaitForSeconds(0.2);
    if (controller) controller->SetEnabled(true);
}

}  // namespace vexor
