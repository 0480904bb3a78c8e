/*
 * Kicks a rock at a fixed beat, choosing the push by whether it has contact and how high it is.
 * The collision callbacks keep the contact count that the physics step reads, and a separate
 * trigger component activates the rock's object.
 */
#include "game/hillrace/rolling_rock.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace vexor {

namespace {
bool GroundOrPlayer(const engine::GameObject& object) {
    return object.CompareTag("Ground") || object.CompareTag("Player");
}
}  // namespace

void RollingRock::Awake() {
    if (!rbody) rbody = gameObject().GetComponent<engine::Rigidbody2D>();
}

// Zeroed so that contacts held when the rock goes inactive are not still counted after it wakes.
void RollingRock::OnDisable() {
    contacts_ = 0;
}

void RollingRock::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (GroundOrPlayer(collision.gameObject())) ++contacts_;
}

void RollingRock::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (GroundOrPlayer(collision.gameObject()) && contacts_ > 0) --contacts_;
}

void RollingRock::FixedUpdate() {
    if (!rbody) return;
    const float step = runtime().time().fixedDeltaTime;
    kickTimer += step;
    if (kickTimer < kKickSeconds) return;
    // Subtracting rather than zeroing keeps the overshoot: a kick at 0.21 s leaves 0.01 s towards
    // the next one.
    kickTimer -= kKickSeconds;
    if (Touching()) {
        rbody->AddForce({10 * step, 100 * step});
        rbody->AddTorque(-1000);
    } else if (transform().position().y < kHeight) {
        rbody->AddForce({-50, 0});
    } else {
        rbody->AddForce({1000, 0});
    }
}

void RockSpawner::OnTriggerEnter2D(engine::Collider2D& other) {
    if (rock && !rock->activeSelf() && other.gameObject().CompareTag("Player")) rock->SetActive(true);
}

}  // namespace vexor
