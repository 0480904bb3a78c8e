/*
 * Scales the shield in answer to notifications. Each handler picks a target size and a time and
 * passes them to ScaleTo, Update moves the size along frame by frame, and Apply writes it to the
 * shield and switches the collider to match. The handlers share one ease, so a new one replaces
 * whatever was running.
 */
#include "game/final/additional_script_for_final.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void AdditionalScriptForFinal::OnEnable() {
    AddObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    AddObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnAnimSpecific>(this),
                DvMessageCenter::START_ANIM_SPECIFIC);
    AddObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnReduceShield>(this),
                DvMessageCenter::REDUCE_SHIELD_ENEMY);
    AddObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnResetShield>(this), DvMessageCenter::RESET_SHIELD);
    if (shield) Apply(shield->transform().localScale().x);
    // With both ends at the current size, an ease cut short by disabling runs out without moving
    // the shield.
    from_ = to_ = size_;
}

void AdditionalScriptForFinal::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    RemoveObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnAnimSpecific>(this),
                   DvMessageCenter::START_ANIM_SPECIFIC);
    RemoveObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnReduceShield>(this),
                   DvMessageCenter::REDUCE_SHIELD_ENEMY);
    RemoveObserver(this, DvHandler::Of<&AdditionalScriptForFinal::OnResetShield>(this),
                   DvMessageCenter::RESET_SHIELD);
}

void AdditionalScriptForFinal::Update() {
    if (elapsed_ >= duration_) return;
    elapsed_ += runtime().time().deltaTime;
    // Growing from 42 to 70 in 0.5 s, the size at 0.25 s is 42 + 28 * 0.5 = 56.
    Apply(engine::Lerp(from_, to_, duration_ > 0 ? elapsed_ / duration_ : 1));
}

void AdditionalScriptForFinal::ScaleTo(float size, float seconds) {
    // Starting from the size reached so far, not from the old target, avoids a jump when an ease
    // is interrupted.
    from_ = size_;
    to_ = size;
    duration_ = seconds;
    elapsed_ = 0;
    // Update returns at once when the duration is 0, so an instant change has to be applied here.
    if (seconds <= 0) Apply(size);
}

void AdditionalScriptForFinal::Apply(float size) {
    size_ = size;
    if (shield) shield->transform().SetLocalScale(engine::Vec3::One() * size);
    // A shield too small to see takes no hits (and a collider of size 0 is no shape at all).
    if (shieldCollider) shieldCollider->SetEnabled(size > 0.01f);
}

void AdditionalScriptForFinal::OnIntroDetail(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (!p) return;
    if (*p == 1) {
        ScaleTo(0, 0);
    } else if (*p == 0) {
        if (introCamera) introCamera->SetActive(false);
        ScaleTo(kNormal, 1.5f);
    }
}

void AdditionalScriptForFinal::OnAnimSpecific(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (!p || *p != 2) return;
    // The same number 2 both grows and shrinks the shield. The target is compared, not the current
    // size, so a second 2 that arrives in mid-growth already turns it back.
    if (to_ == kBig)
        ScaleTo(kNormal, 1);
    else
        ScaleTo(kBig, 0.5f);
}

void AdditionalScriptForFinal::OnReduceShield(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (p && *p == 0) ScaleTo(0, 0.5f);
}

void AdditionalScriptForFinal::OnResetShield(DvSender, const DvPayload&) { ScaleTo(kNormal, 1); }

}  // namespace vexor
