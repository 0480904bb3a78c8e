/*
 * Passes engine callbacks on to the arena: animation events go out as notifications, and floor
 * taps go to the arena manager.
 */
#include "game/final/final_animation_events.h"

#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/final/final_manager.h"

namespace vexor {

bool FinalAnimationEvents::OnNamedEvent(const engine::NamedEvent& event) {
    // Built for every event, but sent only with the three notifications whose handlers need the
    // number.
    const DvPayload number(static_cast<std::int32_t>(event.intParameter));
    if (event.function == "IntroDetail")
        PostNotification(this, DvMessageCenter::INTRO_DETAIL, number);
    else if (event.function == "StartAnimSpecific")
        PostNotification(this, DvMessageCenter::START_ANIM_SPECIFIC, number);
    else if (event.function == "EnableAttack")
        PostNotification(this, DvMessageCenter::ENABLE_ATTACK);
    else if (event.function == "ComboReset")
        PostNotification(this, DvMessageCenter::ANIMATION_EVENT_COMBO_RESET);
    else if (event.function == "AttackParticle")
        PostNotification(this, DvMessageCenter::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE, number);
    else
        return false;
    // Reached only by the five known names; any other name posts nothing and returns false.
    return true;
}

void FinalTapArea::OnPointerClick(const engine::PointerEventData& e) {
    // Without a manager instance the tap is dropped.
    if (FinalManager::instance) FinalManager::instance->TapAt(e.position);
}

}  // namespace vexor
