/*
 * Fills a button's charge towards 100 and announces when it gets there. With `chargeType` 0 a
 * named routine adds one tick per frame; with other types each start notification adds one tick.
 * Start and reset notifications count only when they carry this button's `chargerID`, while the
 * boss notifications concern charger 0 alone. `AddCharge` and `ResetCharge` keep the value, the
 * slider and the button's usability in step.
 */
#include "game/menu/charged_button_behaviour.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_slider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void ChargedButtonBehaviour::Start() {
    if (!chargedButton) chargedButton = gameObject().GetComponent<engine::UIButton>();
    BindClick(chargedButton);
    ResetCharge();
    // Set after the reset, so that an enable before this point doesn't begin charging from an
    // unprepared state.
    started_ = true;
    if (chargeType == 0) StartCharging();
}

void ChargedButtonBehaviour::OnEnable() {
    Observe(true);
    // Picks up an interrupted charge from the value it had reached. A full button has nothing to
    // resume, and one held by a boss must wait for the boss to die.
    if (started_ && chargeType == 0 && chargeValue < 100 && !heldByBoss_ && CanOwnRoutines()) StartCharging();
}

void ChargedButtonBehaviour::OnDisable() {
    Observe(false);
}

void ChargedButtonBehaviour::Observe(bool on) {
    using C = ChargedButtonBehaviour;
    // One table serves adding and removing, so each handler registered on enable is also removed
    // on disable.
    const std::pair<DvHandler, DvName> observed[] = {
        {DvHandler::Of<&C::OnBossStart>(this), DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START},
        {DvHandler::Of<&C::OnBossDie>(this), DvMessageCenter::HACKNSLASH_BATTLE_BOSS_DIE},
        {DvHandler::Of<&C::OnChargeReset>(this), DvMessageCenter::UIBUTTON_CHARGE_RESET},
        {DvHandler::Of<&C::OnChargeStart>(this), DvMessageCenter::UIBUTTON_CHARGE_START},
    };
    for (const auto& [handler, name] : observed) {
        if (on)
            AddObserver(this, handler, name);
        else
            RemoveObserver(this, handler, name);
    }
}

void ChargedButtonBehaviour::SetUsable(bool usable) {
    canPress = usable;
    if (chargedButton) chargedButton->SetInteractable(usable);
}

void ChargedButtonBehaviour::AddCharge() {
    chargeValue += chargeValuePerTick;
    if (buttonChargeSlider) buttonChargeSlider->SetValue(chargeValue);
    // The value may pass 100: at 30 per tick it goes 30, 60, 90, 120, and the fourth tick posts.
    if (chargeValue >= 100)
        PostNotification(this, DvMessageCenter::UIBUTTON_CHARGE_FINISHED,
                         DvPayload(static_cast<std::int32_t>(chargerID)));
    SetUsable(true);
}

void ChargedButtonBehaviour::ResetCharge() {
    chargeValue = 0;
    if (buttonChargeSlider) buttonChargeSlider->SetValue(0);
    SetUsable(false);
}

void ChargedButtonBehaviour::StartCharging() {
    // Stopping the old routine first keeps a repeated start from running two at once and doubling
    // the rate.
    StopRoutine(kChargeRoutine);
    StartRoutine(ChargeRoutine(), kChargeRoutine);
}

engine::Routine ChargedButtonBehaviour::ChargeRoutine() {
    while (chargeValue < 100) {
        AddCharge();
        co_await engine::NextFrame{};
    }
}

bool ChargedButtonBehaviour::IsMine(const DvPayload& e) const {
    // A payload of another type counts as not addressed to this button.
    const auto* id = e.TryGet<std::int32_t>();
    return id && *id == chargerID;
}

void ChargedButtonBehaviour::OnChargeStart(DvSender, const DvPayload& e) {
    if (!IsMine(e)) return;
    if (chargeType == 0)
        StartCharging();
    else
        AddCharge();
}

void ChargedButtonBehaviour::OnChargeReset(DvSender, const DvPayload& e) {
    if (IsMine(e)) ResetCharge();
}

void ChargedButtonBehaviour::OnBossStart(DvSender, const DvPayload&) {
    if (chargerID != 0) return;
    // Remembered until the boss dies, so that disabling and enabling the button meanwhile doesn't
    // restart the charge.
    heldByBoss_ = true;
    // Stopped before the reset, so no later tick refills the emptied button.
    runtime().routines().StopNamedEverywhere(kChargeRoutine);
    ResetCharge();
}

void ChargedButtonBehaviour::OnBossDie(DvSender, const DvPayload&) {
    if (chargerID != 0) return;
    heldByBoss_ = false;
    // Charging begins again from the 0 left by the reset at the boss's start, unless start
    // notifications have added to it since.
    StartCharging();
}

}  // namespace vexor
