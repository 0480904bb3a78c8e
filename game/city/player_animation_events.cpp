/*
 * Translates calls from animation clips into notifications and sounds. OnNamedEvent receives the
 * clip's function name, finds it in a fixed table and runs the matching method, which either posts
 * on the notification bus or asks the character manager above it for a sound. The component keeps
 * no state, so the events may come in any order; their meaning lies in the listeners, such as the
 * player behaviour that unlocks its attacks on the combo reset.
 */
#include "game/city/player_animation_events.h"

#include <string_view>

#include "engine/core/game_object.h"
#include "game/city/character_manager.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

using M = DvMessageCenter;

// The player behaviour ends its combo on this and gives movement back, so an attack clip that
// never calls it leaves a standing attacker rooted.
void PlayerAnimationEvents::CharacterComboReset() {
    PostNotification(this, M::ANIMATION_EVENT_COMBO_RESET);
}
void PlayerAnimationEvents::CharacterATKTriggerRight() {
    // The three attack events share one notification, and the number alone tells the listener
    // which of them struck.
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE, DvPayload(1));
}
void PlayerAnimationEvents::CharacterATKTriggerLeft() {
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE, DvPayload(2));
}
void PlayerAnimationEvents::CharacterATKTriggerKick() {
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE, DvPayload(3));
}
void PlayerAnimationEvents::TranformFinished() {
    // The player behaviour does not listen to this one; it waits for
    // HACKNSLASH_PLAYER_TRANSFORM_FINISHED, which carries the form reached.
    PostNotification(this, M::ANIMATION_EVENT_TRANSFORM_FINISHED);
}
void PlayerAnimationEvents::StartSpATKEffect() {
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEFFECT);
}
void PlayerAnimationEvents::StartSPATKSPhere() {
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE);
}
void PlayerAnimationEvents::EndSPATK() {
    // Ends the lock that the player's special attack puts on moving, attacking and transforming.
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEND);
}
void PlayerAnimationEvents::EnableAttackPlayer() {
    PostNotification(this, M::ENABLE_ATTACK);
}
void PlayerAnimationEvents::StartSpawnProjectile() {
    // StartCharge posts this same notification with 10, so listeners have to check the number.
    PostNotification(this, M::START_ANIM_SPECIFIC, DvPayload(1));
}
void PlayerAnimationEvents::StartCharge() {
    PostNotification(this, M::START_ANIM_SPECIFIC, DvPayload(10));
}
void PlayerAnimationEvents::StartIntroEnemy() {
    // The intro's start and end share one notification: 1 opens it and 0 closes it.
    PostNotification(this, M::INTRO_DETAIL, DvPayload(1));
}
void PlayerAnimationEvents::EndIntroEnemy() {
    PostNotification(this, M::INTRO_DETAIL, DvPayload(0));
}
void PlayerAnimationEvents::PoseDone() {
    PostNotification(this, M::VEXORPOSE_POSE_DONE);
}
void PlayerAnimationEvents::PumpupPointStrike() {
    PostNotification(this, M::VEXORPUMPUP_POINTSCORE);
}

void PlayerAnimationEvents::OnCharacterStep() {
    // The manager is looked up through the parents because the animator may sit on a body below
    // the model's root; without one the step stays silent.
    if (auto* manager = gameObject().GetComponentInParent<CharacterManager>()) manager->PlayFootstep();
}

void PlayerAnimationEvents::OnCharacterSwing() {
    if (auto* manager = gameObject().GetComponentInParent<CharacterManager>()) manager->PlayEffect(1);
}

bool PlayerAnimationEvents::OnNamedEvent(const engine::NamedEvent& event) {
    using Call = void (PlayerAnimationEvents::*)();
    // The strings must match the names stored in the clips letter for letter, odd spellings
    // included. A new event needs a method and a row here, or it goes unanswered.
    static constexpr std::pair<std::string_view, Call> kEvents[] = {
        {"CharacterComboReset", &PlayerAnimationEvents::CharacterComboReset},
        {"CharacterATKTriggerRight", &PlayerAnimationEvents::CharacterATKTriggerRight},
        {"CharacterATKTriggerLeft", &PlayerAnimationEvents::CharacterATKTriggerLeft},
        {"CharacterATKTriggerKick", &PlayerAnimationEvents::CharacterATKTriggerKick},
        {"TranformFinished", &PlayerAnimationEvents::TranformFinished},
        {"StartSpATKEffect", &PlayerAnimationEvents::StartSpATKEffect},
        {"StartSPATKSPhere", &PlayerAnimationEvents::StartSPATKSPhere},
        {"EndSPATK", &PlayerAnimationEvents::EndSPATK},
        {"EnableAttackPlayer", &PlayerAnimationEvents::EnableAttackPlayer},
        {"StartSpawnProjectile", &PlayerAnimationEvents::StartSpawnProjectile},
        {"StartCharge", &PlayerAnimationEvents::StartCharge},
        {"StartIntroEnemy", &PlayerAnimationEvents::StartIntroEnemy},
        {"EndIntroEnemy", &PlayerAnimationEvents::EndIntroEnemy},
        {"PoseDone", &PlayerAnimationEvents::PoseDone},
        {"PumpupPointStrike", &PlayerAnimationEvents::PumpupPointStrike},
        {"OnCharacterStep", &PlayerAnimationEvents::OnCharacterStep},
        {"OnCharacterSwing", &PlayerAnimationEvents::OnCharacterSwing},
    };
    for (const auto& [name, call] : kEvents)
        if (event.function == name) {
            (this->*call)();
            return true;
        }
    // False tells the caller that this receiver does not know the event.
    return false;
}

}  // namespace vexor
