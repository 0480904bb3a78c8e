/*
 * Turns collisions and trigger touches with objects tagged "Ground" into each wheel's grounded
 * flag and the roof's call that ends the race.
 */
#include "game/hillrace/ground_check.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "game/hillrace/car_controller_2d.h"

namespace vexor {

void GroundCheck::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject().CompareTag("Ground")) return;
    ++contacts_;
    isGrounded = true;
}

void GroundCheck::OnCollisionExit2D(const engine::Collision2D& collision) {
    // The zero test drops an exit whose enter was wiped by `OnDisable`, so the count can't go
    // negative.
    if (!collision.gameObject().CompareTag("Ground") || contacts_ == 0) return;
    isGrounded = --contacts_ > 0;
}

void GroundCheck::OnDisable() {
    contacts_ = 0;
    isGrounded = false;
}

void EndDetection::OnTriggerEnter2D(engine::Collider2D& other) {
    if (car && other.gameObject().CompareTag("Ground")) car->Overturned();
}

}  // namespace vexor
