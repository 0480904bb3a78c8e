/*
 * Fills and opens the result panel of the pump-up game. Start loads the robot's picture once and
 * hides the panel; ShowBossResult writes the values before making it visible, and CloseBossResult
 * hides it again. Each widget is optional and skipped when null.
 */
#include "game/gym/pump_up_result_panel_behaviour.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"

namespace vexor {

void PumpUpResultPanelBehaviour::Start() {
    if (GameMaster* master = GameMaster::instance; master && bossVexorPic && !master->selectedCharImgLarge.empty()) {
        const auto sprite = master->GetSprite(master->selectedCharImgLarge, 100);
        bossVexorPic->SetSprite(sprite && sprite->texture ? sprite->texture->name : std::string());
    }
    if (resultPanel) resultPanel->SetActive(false);
}

void PumpUpResultPanelBehaviour::ShowBossResult(int starCount, int score, int level, int exp, int expSlider) {
    if (bossResultText) bossResultText->SetText(GetResultQuote(starCount));
    // With a starCount of 2, stars 0 and 1 are lit and the rest are dimmed. The index is cast to
    // int so that a negative count lights none instead of turning into a huge unsigned number.
    for (std::size_t i = 0; i < bossStars.size(); ++i)
        if (bossStars[i]) bossStars[i]->SetColor(static_cast<int>(i) < starCount ? starON : starOFF);
    if (bossScoreText) bossScoreText->SetText(std::to_string(score));
    if (bossExpText) bossExpText->SetText(std::to_string(exp));
    if (bossLvText) bossLvText->SetText("Level " + std::to_string(level));
    if (bossExpSlider) bossExpSlider->SetValue(static_cast<float>(expSlider));
    if (resultPanel) resultPanel->SetActive(true);
}

void PumpUpResultPanelBehaviour::CloseBossResult() {
    if (resultPanel) resultPanel->SetActive(false);
}

}  // namespace vexor
