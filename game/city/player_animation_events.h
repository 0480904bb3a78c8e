#pragma once

#include "engine/animation/named_event.h"
#include "engine/core/component.h"

namespace vexor {

/// The model's animation events, told to the rest of the game through notifications: `CharacterComboReset`,
/// `CharacterATKTriggerRight`/`Left`/`Kick` (attack particle 1, 2, 3), `TranformFinished`, `StartSpATKEffect`,
/// `StartSPATKSPhere`, `EndSPATK`, `EnableAttackPlayer`, `StartSpawnProjectile`, `StartCharge`, `StartIntroEnemy`,
/// `EndIntroEnemy`, `PoseDone`, `PumpupPointStrike`; `OnCharacterStep` and `OnCharacterSwing` play the footstep and
/// swing sounds of the model's character manager. Sits on the object of the animator whose clips call it.
class PlayerAnimationEvents : public engine::Component, public engine::INamedEventReceiver {
public:
    void CharacterComboReset();
    void CharacterATKTriggerRight();
    void CharacterATKTriggerLeft();
    void CharacterATKTriggerKick();
    void TranformFinished();
    void StartSpATKEffect();
    void StartSPATKSPhere();
    void EndSPATK();
    void EnableAttackPlayer();
    void StartSpawnProjectile();
    void StartCharge();
    void StartIntroEnemy();
    void EndIntroEnemy();
    void PoseDone();
    void PumpupPointStrike();
    void OnCharacterStep();
    void OnCharacterSwing();

    bool OnNamedEvent(const engine::NamedEvent& event) override;
};

}  // namespace vexor
