#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics_2d_types.h"

namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace vexor {

/// A rock that rolls once its spawner wakes it: every 0.2 s of physics time, while it touches "Ground" or
/// "Player", it is pushed up (100) and right (10), both scaled by the physics step, and turned (-1000); in the air
/// it is pushed left (50) below a height of 5 and right (1000) above it.
class RollingRock : public engine::Component, public engine::ICollisionListener2D {
public:
    static constexpr float kKickSeconds = 0.2f;
    static constexpr float kHeight = 5;

    // Configured.
    engine::Rigidbody2D* rbody = nullptr;

    // Run-time.
    float kickTimer = 0;

    bool Touching() const { return contacts_ > 0; }
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    int contacts_ = 0;
};

/// Wakes its rock when something tagged "Player" enters its trigger (the rock waits inactive until then).
class RockSpawner : public engine::Component, public engine::ITriggerListener2D {
public:
    // Configured.
    engine::GameObject* rock = nullptr;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace vexor
