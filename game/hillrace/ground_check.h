#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics_2d_types.h"

namespace vexor {

/// On a wheel: grounded while it touches something tagged "Ground" (counted per contact, so leaving one piece of
/// ground while on another keeps it grounded).
class GroundCheck : public engine::Component, public engine::ICollisionListener2D {
public:
    bool isGrounded = false;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

protected:
    void OnDisable() override;

private:
    int contacts_ = 0;
};

/// On the car's roof: touching the ground there means the car has turned over, which ends the race as a loss.
class CarController2D;
class EndDetection : public engine::Component, public engine::ITriggerListener2D {
public:
    // Configured.
    CarController2D* car = nullptr;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace vexor
