#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

namespace vexor {

/// The player's ranged shot: moves `movementSpeed` along its facing each physics step and switches off `timeOff`
/// seconds after it starts moving. On the shield it lowers the shield by `damage`; on the boss it hurts the boss;
/// on a normal enemy of the three-enemy mode (tagged "Minibos_Final") it lands the hit that enemy takes from a
/// swing; each time it leaves a hit effect and switches off at the end of the frame.
class ProjectileScript : public engine::Component, public engine::ITriggerListener {
public:
    float timeOff = 3;
    float movementSpeed = 2;
    bool ableToMove = false;
    int damage = 100;
    std::string HitAttack;  ///< Template of the hit effect; empty: none.

    void StartMoving();
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnDisable() override;
    void FixedUpdate() override;

private:
    engine::Routine SwitchOffAfter(float seconds);
    engine::Routine SwitchOffAtEndOfFrame();

    bool hit_ = false;
};

}  // namespace vexor
