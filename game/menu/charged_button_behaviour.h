#pragma once

#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/menu/virtual_button_behaviour.h"

namespace engine {
class UISlider;
}

namespace vexor {

/// A game button with a gauge (the city's transform and special buttons).
///
/// - When its scene starts: the click is bound (posts VB_SEND_ID), the gauge is empty and the button unusable;
///   a self-charging button (`chargeType` 0) starts charging.
/// - Self-charging: a routine tagged "ButtonCharge" adds one step per frame while the gauge is below 100, the first
///   at once, so the default step of 1 fills it in 100 frames. Starting it again restarts it: a button never
///   charges twice per frame.
/// - A step adds `chargeValuePerTick`, shows the value on the slider, posts UIBUTTON_CHARGE_FINISHED with
///   `chargerID` when the value is 100 or more (again at every further step) and makes the button usable.
/// - UIBUTTON_CHARGE_START with this `chargerID`: a self-charging button (re)starts its routine, any other adds a
///   step. UIBUTTON_CHARGE_RESET with this `chargerID`: empty and unusable.
/// - Boss fights: a button with `chargerID` 0 stops every routine tagged "ButtonCharge" (of every button) and
///   empties itself at HACKNSLASH_BATTLE_BOSS_START, and starts charging again at HACKNSLASH_BATTLE_BOSS_DIE.
/// - A self-charging gauge whose object was hidden before it was full (the city hides its HUD during the intro,
///   which ends the routine) goes on filling when the object is shown again, except while a boss fight holds it.
/// It observes those four notifications while enabled.
class ChargedButtonBehaviour : public VirtualButtonBehaviour {
public:
    static constexpr const char* kChargeRoutine = "ButtonCharge";

    // Configured.
    engine::UIButton* chargedButton = nullptr;  ///< Its own object's button when null.
    engine::UISlider* buttonChargeSlider = nullptr;
    int chargerID = 0;
    int chargeType = 0;
    float chargeValuePerTick = 1;

    // State.
    float chargeValue = 0;
    bool canPress = false;

    /// One step of the gauge.
    void AddCharge();
    /// Empty gauge, slider at 0, button unusable.
    void ResetCharge();
    /// (Re)starts the self-charging routine.
    void StartCharging();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ChargeRoutine();
    void Observe(bool on);
    void SetUsable(bool usable);
    void OnBossStart(DvSender sender, const DvPayload& e);
    void OnBossDie(DvSender sender, const DvPayload& e);
    void OnChargeStart(DvSender sender, const DvPayload& e);
    void OnChargeReset(DvSender sender, const DvPayload& e);
    bool IsMine(const DvPayload& e) const;

    bool started_ = false;
    bool heldByBoss_ = false;
};

}  // namespace vexor
