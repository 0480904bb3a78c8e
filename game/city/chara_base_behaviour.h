#pragma once

#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace vexor {

/// What every fighter of the city has: the player's robot and each enemy or boss.
class CharaBaseBehaviour : public engine::Component {
public:
    float health = 100;  ///< Maximum health.
    float defense = 0;   ///< Fraction of each hit absorbed.
    int attackPower = 20;
    float attackDelay = 2;
    int specialCooldown = 100;
    float moveSpeed = 20;
    float rotationSpeed = 0.1f;
    float currentHealth = 0;
    bool isAlive = true;
    bool canAttack = true;
    float smoothTime = 0.1f;
    engine::Animator* charAnimator = nullptr;
};

}  // namespace vexor
