/*
 * Builds the loading scene's curtain and turns three kinds of notification into what it shows.
 * Status and percentage messages go straight to the widgets, while enclosure messages are passed
 * on to the CurtainAnimator. Observers are held only between OnEnable and OnDisable, and a payload
 * of the wrong type is logged and changes nothing.
 */
#include "game/loading/loading_closure_behaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/loading/curtain_animator.h"

namespace vexor {

LoadingClosureBehaviour* LoadingClosureBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent) {
    LoadingClosureBehaviour* behaviour = nullptr;
    runtime.Build([&] {
        const CurtainAnimator::Parts parts = CurtainAnimator::BuildClosed(runtime, parent);
        engine::GameObject* panel = parts.panel;
        auto text = [&](const char* name) {
            engine::GameObject* object = runtime.CreateGameObject(name, panel);
            object->AddComponent<engine::UIRect>();
            return object->AddComponent<engine::UIText>();
        };
        // Placed on the curtain rather than the panel: the animator deactivates the panel after
        // opening, and the observers must outlast that.
        behaviour = parts.curtain->AddComponent<LoadingClosureBehaviour>();
        behaviour->animator = parts.animator;
        behaviour->statusText = text("Status");
        behaviour->percentageText = text("Percentage");
        // Gives the label a value to show before the first percentage message.
        behaviour->percentageText->SetText(PercentText(0));
        engine::GameObject* slider = runtime.CreateGameObject("Slider", panel);
        slider->AddComponent<engine::UIRect>();
        behaviour->slider = slider->AddComponent<engine::UISlider>();
        // The bar shows progress; the player cannot drag it.
        behaviour->slider->SetInteractable(false);
        return parts.curtain;
    });
    return behaviour;
}

std::string LoadingClosureBehaviour::PercentText(float fraction) {
    // Scaled in single precision, as the fraction arrives; clamped so the conversion below stays defined.
    const float scaled = std::clamp(fraction * 100.0f, -1.0e9f, 1.0e9f);
    // Floor, not truncation, keeps the rest within 0 to 1 for negative values as well: -1.5 splits
    // into -2 and 0.5, and stays at the even -2.
    double whole = std::floor(static_cast<double>(scaled));
    const double rest = static_cast<double>(scaled) - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1;
    return std::to_string(static_cast<long long>(whole)) + "%";
}

// Each registration here needs its counterpart in OnDisable, with the same method and message; a
// new message has to be added to both.
void LoadingClosureBehaviour::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&LoadingClosureBehaviour::OnStatus>(this), DvMessageCenter::LOADING_STATUS_UPDATE);
    center.AddObserver(DvHandler::Of<&LoadingClosureBehaviour::OnPercentage>(this),
                       DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
    center.AddObserver(DvHandler::Of<&LoadingClosureBehaviour::OnEnclosureState>(this),
                       DvMessageCenter::ENCLOSURE_STATE_UPDATE);
}

void LoadingClosureBehaviour::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&LoadingClosureBehaviour::OnStatus>(this),
                          DvMessageCenter::LOADING_STATUS_UPDATE);
    center.RemoveObserver(DvHandler::Of<&LoadingClosureBehaviour::OnPercentage>(this),
                          DvMessageCenter::LOADING_PERCENTAGE_UPDATE);
    center.RemoveObserver(DvHandler::Of<&LoadingClosureBehaviour::OnEnclosureState>(this),
                          DvMessageCenter::ENCLOSURE_STATE_UPDATE);
}

void LoadingClosureBehaviour::OnStatus(DvSender, const DvPayload& e) {
    const std::string* text = e.TryGet<std::string>();
    if (!text) {
        runtime().log().Warning("loading curtain: LOADING_STATUS_UPDATE without a text");
        return;
    }
    if (statusText) statusText->SetText(*text);
}

void LoadingClosureBehaviour::OnPercentage(DvSender, const DvPayload& e) {
    const float* fraction = e.TryGet<float>();
    // Infinity and NaN are stopped before they reach the stored fraction, the text or the slider.
    if (!fraction || !std::isfinite(*fraction)) {
        runtime().log().Warning("loading curtain: LOADING_PERCENTAGE_UPDATE without a finite fraction");
        return;
    }
    // Kept as received, without a clamp, and the text follows it: 1.2 reads "120%".
    percentage = *fraction;
    if (percentageText) percentageText->SetText(PercentText(percentage));
    if (slider) slider->SetValue(percentage);
}

void LoadingClosureBehaviour::OnEnclosureState(DvSender, const DvPayload& e) {
    const std::int32_t* state = e.TryGet<std::int32_t>();
    if (!state) {
        runtime().log().Warning("loading curtain: ENCLOSURE_STATE_UPDATE without an integer");
        return;
    }
    // Passed on unfiltered; the animator itself decides which values move the curtain and warns
    // about the rest.
    if (animator) animator->SetInteger(CurtainAnimator::kEnclosureState, *state);
}

}  // namespace vexor
