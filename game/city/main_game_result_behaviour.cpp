/*
 * Fills and shows the result panels of the city and the colosseum from plain numbers handed in by
 * the caller. Start sets the robot's portrait and hides the panels; a Show call then writes the
 * quote, stars, numbers and slider before it activates its panel, so the old values are not seen.
 * The colosseum panel borrows the city panel's static helpers for its stars and portrait. Widgets
 * that are not assigned are skipped, so a scene may leave some out.
 */
#include "game/city/main_game_result_behaviour.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"

namespace vexor {

namespace {
void SetText(engine::UIText* label, const std::string& text) {
    if (label) label->SetText(text);
}
void SetSlider(engine::UISlider* slider, int value) {
    if (slider) slider->SetValue(static_cast<float>(value));
}
}  // namespace

// Compares each index with starCount: with three stars and a count of 2, indices 0 and 1 get the
// on colour and index 2 the off colour. A count of 0 darkens the whole row, and one above the
// row's size lights it all.
void MainGameResultBehaviour::LightStars(const std::vector<engine::UIImage*>& stars, int starCount, engine::Color on,
                                         engine::Color off) {
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->SetColor(static_cast<int>(i) < starCount ? on : off);
}

void MainGameResultBehaviour::ShowSelectedPortrait(engine::UIImage* image) {
    const GameMaster* master = GameMaster::instance;
    // Without a game master or a chosen picture the image keeps what it already shows.
    if (!master || !image || master->selectedCharImgLarge.empty()) return;
    const auto sprite = master->GetSprite(master->selectedCharImgLarge, 100);
    // The image is set by texture name; a sprite that is missing or has no texture gives an empty
    // name.
    image->SetSprite(sprite && sprite->texture ? sprite->texture->name : std::string());
}

// The portraits are set once here, not in the Show calls, so a later change of the selected robot
// would not reach them.
void MainGameResultBehaviour::Start() {
    ShowSelectedPortrait(bossVexorPic);
    ShowSelectedPortrait(finalVexorPic);
    if (bossResult) bossResult->SetActive(false);
    if (finalResult) finalResult->SetActive(false);
}

void MainGameResultBehaviour::ShowBossResult(int starCount, int score, int level, int exp, int expSlider) {
    SetText(bossResultText, GetResultQuote(starCount));
    LightStars(bossStars, starCount, starON, starOFF);
    SetText(bossScoreText, std::to_string(score));
    SetText(bossExpText, std::to_string(exp));
    SetText(bossLvText, "Level " + std::to_string(level));
    SetSlider(bossExpSlider, expSlider);
    if (bossResult) bossResult->SetActive(true);
}

void MainGameResultBehaviour::ShowFinalResult(int starCount, int bossScore, int gameScore, int calorie,
                                              int enemyKilled, int level, int exp, int expSlider) {
    SetText(finalResultText, GetResultQuote(starCount));
    LightStars(finalStars, starCount, starON, starOFF);
    SetText(finalSusuText, std::to_string(calorie));
    SetText(finalEnemyText, std::to_string(enemyKilled));
    SetText(finalBossText, std::to_string(bossScore));
    SetText(finalScoreText, std::to_string(gameScore));
    SetText(finalExpText, std::to_string(exp));
    SetText(finalLvText, "Level " + std::to_string(level));
    SetSlider(finalExpSlider, expSlider);
    if (finalResult) finalResult->SetActive(true);
}

void MainGameResultBehaviour::CloseBossResult() {
    if (bossResult) bossResult->SetActive(false);
}

void MainGameResultBehaviour::CloseFinalResult() {
    if (finalResult) finalResult->SetActive(false);
}

void ColloseumResultPanelBehaviour::Start() {
    MainGameResultBehaviour::ShowSelectedPortrait(resultVexorPic);
    if (resultPanel) resultPanel->SetActive(false);
}

void ColloseumResultPanelBehaviour::ShowFinalResultColoseum(int starCount, int sapiSave, int enemyKill, int score,
                                                            int level, int exp, int expSlider) {
    SetText(resultQuoteText, GetResultQuote(starCount));
    MainGameResultBehaviour::LightStars(resultStars, starCount, starON, starOFF);
    SetText(resultSapiSave, std::to_string(sapiSave));
    SetText(resultEnemyKill, std::to_string(enemyKill));
    SetText(resultScoreText, std::to_string(score));
    SetText(resultExpText, std::to_string(exp));
    SetText(resultLvText, "Level " + std::to_string(level));
    SetSlider(resultExpSlider, expSlider);
    if (resultPanel) resultPanel->SetActive(true);
}

// Maps the shared final result onto the colosseum's fields: calorie goes in as the cows saved and
// gameScore as the score, while the boss score is left unnamed because this panel has no place for
// it.
void ColloseumResultPanelBehaviour::ShowFinalResult(int starCount, int, int gameScore, int calorie, int enemyKilled,
                                                    int level, int exp, int expSlider) {
    ShowFinalResultColoseum(starCount, calorie, enemyKilled, gameScore, level, exp, expSlider);
}

void ColloseumResultPanelBehaviour::CloseBossResult() {
    if (resultPanel) resultPanel->SetActive(false);
}

}  // namespace vexor
