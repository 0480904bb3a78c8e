#pragma once

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "engine/input/pointer_handlers.h"

namespace vexor {

/// Turns the arena animations' events into the arena's notifications: "IntroDetail" (int) posts INTRO_DETAIL,
/// "StartAnimSpecific" (int) START_ANIM_SPECIFIC, "EnableAttack" ENABLE_ATTACK, "ComboReset"
/// ANIMATION_EVENT_COMBO_RESET and "AttackParticle" (int) ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE. It sits on
/// the object of the animator whose clips carry the events.
class FinalAnimationEvents : public engine::Component, public engine::INamedEventReceiver {
public:
    bool OnNamedEvent(const engine::NamedEvent& event) override;
};

/// The arena floor as the player touches it: a full-screen area under the HUD that hands taps to the manager
/// (which selects the normal enemy tapped in `EnemyState`).
class FinalTapArea : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData& e) override;
};

}  // namespace vexor
