/*
 * Turns three AR notifications into what the aiming frame displays: a text for the label and a
 * state number for the animator. It keeps no state of its own and listens only while enabled; a
 * missing label or animator is skipped.
 */
#include "game/ar/target_helper_behaviour.h"

#include "engine/animation/animator.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void TargetHelperBehaviour::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&TargetHelperBehaviour::OnTargetMessage>(this),
                       DvMessageCenter::AR_TARGET_MESSAGE);
    center.AddObserver(DvHandler::Of<&TargetHelperBehaviour::OnTrackingFound>(this),
                       DvMessageCenter::AR_TRACKING_FOUND);
    center.AddObserver(DvHandler::Of<&TargetHelperBehaviour::OnTrackingLost>(this), DvMessageCenter::AR_TRACKING_LOST);
}

void TargetHelperBehaviour::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&TargetHelperBehaviour::OnTargetMessage>(this),
                          DvMessageCenter::AR_TARGET_MESSAGE);
    center.RemoveObserver(DvHandler::Of<&TargetHelperBehaviour::OnTrackingFound>(this),
                          DvMessageCenter::AR_TRACKING_FOUND);
    center.RemoveObserver(DvHandler::Of<&TargetHelperBehaviour::OnTrackingLost>(this),
                          DvMessageCenter::AR_TRACKING_LOST);
}

// A payload that is not a string is ignored and leaves the current text in place.
void TargetHelperBehaviour::OnTargetMessage(DvSender, const DvPayload& e) {
    if (const auto* text = e.TryGet<std::string>(); text && targetMessage) targetMessage->SetText(*text);
}

// Reacts to each found target, even one ScanKivetsManager ignores during a city run, so the frame
// can show "found" with no character on the card.
void TargetHelperBehaviour::OnTrackingFound(DvSender, const DvPayload&) {
    if (targetHelperAnimator) targetHelperAnimator->SetInteger("TargetState", 0);
}

// The number stays set until the next found target puts it back to 0.
void TargetHelperBehaviour::OnTrackingLost(DvSender, const DvPayload&) {
    if (targetHelperAnimator) targetHelperAnimator->SetInteger("TargetState", 1);
}

}  // namespace vexor
