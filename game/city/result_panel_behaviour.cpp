/*
 * Fills the window from a finished game's numbers, then runs the timed star reveal as a coroutine.
 * A result arrives either through the notification, observed only while enabled, or by a direct
 * call to ShowResult; both take the same path. Texts, portrait and backgrounds are set at once,
 * and Reveal then lights the stars, plays the sounds and drives the animator. The star count and
 * the done flag are members shared between ShowResult and the running routine.
 */
#include "game/city/result_panel_behaviour.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/result_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

const char* ResultPanelBehaviour::ResultQuote(int stars) {
    switch (stars) {
        case 1:
            return "GOOD";
        case 2:
            return "GREAT";
        case 3:
            return "EXCELENT";
        default:
            return "NICE";
    }
}

void ResultPanelBehaviour::OnEnable() {
    if (vexorImage) vexorImage->SetSprite({});
    if (BGImage) BGImage->SetActive(false);
    if (BGItem) BGItem->SetActive(false);
    for (engine::UIImage* star : starImages)
        if (star) star->SetColor(starColorOff);
    revealDone_ = false;
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&ResultPanelBehaviour::OnResultData>(this),
                                                 DvMessageCenter::RESULTWINDOW_RESULT_DATA);
}

void ResultPanelBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&ResultPanelBehaviour::OnResultData>(this),
                                                    DvMessageCenter::RESULTWINDOW_RESULT_DATA);
}

// A payload that holds no ResultData is ignored and the window stays as it was.
void ResultPanelBehaviour::OnResultData(DvSender, const DvPayload& e) {
    if (const auto* data = e.GetRecord<ResultData>())
        ShowResult(data->vexorImage, data->starCount, data->scoreNum, data->levelNum, data->expNum, data->expSlider);
}

void ResultPanelBehaviour::ShowResult(const std::optional<engine::Sprite>& image, int starRating, int score, int level,
                                      int exp, float slider) {
    // The portrait is set by its texture's name, so both the optional and the texture pointer are
    // checked before they are read.
    if (vexorImage) vexorImage->SetSprite(image && image->texture ? image->texture->name : std::string());
    if (BGImage) BGImage->SetActive(true);
    if (BGItem) BGItem->SetActive(true);
    if (resultText) resultText->SetText(ResultQuote(starRating));
    if (scoreText) scoreText->SetText(std::to_string(score));
    if (levelText) levelText->SetText("LEVEL " + std::to_string(level));
    if (expText) expText->SetText(std::to_string(exp));
    if (expSlider) expSlider->SetValue(slider);
    // Reveal reads the member, not the argument, so the count must be stored before the routine
    // starts.
    starCount = starRating;
    revealDone_ = false;
    StartRoutine(Reveal());
}

void ResultPanelBehaviour::SetAnimationState(int state) {
    if (animator && animator->HasParameter("animationState")) animator->SetInteger("animationState", state);
}

// The time to completion grows with the count: for 3 stars the cheer comes after 0.5 + 3 * 0.5 = 2
// seconds and revealDone_ turns true at 3. With a count of zero or less the loop is skipped, and
// the cheer still plays after the first half second.
engine::Routine ResultPanelBehaviour::Reveal() {
    SetAnimationState(1);
    co_await engine::WaitForSeconds(0.5);
    // More stars than images light every image; the count still paces the reveal as given.
    for (int i = 0; i < starCount; ++i) {
        if (static_cast<std::size_t>(i) < starImages.size() && starImages[static_cast<std::size_t>(i)])
            starImages[static_cast<std::size_t>(i)]->SetColor(starColorOn);
        if (pointFXSource) pointFXSource->Play();
        co_await engine::WaitForSeconds(0.5);
    }
    if (cheerSource) cheerSource->Play();
    SetAnimationState(2);
    co_await engine::WaitForSeconds(1.0);
    revealDone_ = true;
}

}  // namespace vexor
