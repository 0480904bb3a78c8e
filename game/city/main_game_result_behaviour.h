#pragma once

#include <vector>

#include "engine/ui/color.h"
#include "game/city/game_result_panel_base.h"

namespace engine {
class GameObject;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

/// The city's result panels: the boss result after a won boss battle and the final result when the run ends.
class MainGameResultBehaviour : public GameResultPanelBase {
public:
    engine::GameObject* bossResult = nullptr;
    engine::GameObject* finalResult = nullptr;
    engine::Color starON{1, 0.85f, 0.1f, 1};
    engine::Color starOFF{0.3f, 0.3f, 0.3f, 1};
    std::vector<engine::UIImage*> bossStars;
    engine::UIImage* bossVexorPic = nullptr;
    engine::UIText* bossResultText = nullptr;
    engine::UIText* bossScoreText = nullptr;
    engine::UIText* bossExpText = nullptr;
    engine::UIText* bossLvText = nullptr;
    engine::UISlider* bossExpSlider = nullptr;
    std::vector<engine::UIImage*> finalStars;
    engine::UIImage* finalVexorPic = nullptr;
    engine::UIText* finalResultText = nullptr;
    engine::UIText* finalSusuText = nullptr;
    engine::UIText* finalEnemyText = nullptr;
    engine::UIText* finalBossText = nullptr;
    engine::UIText* finalScoreText = nullptr;
    engine::UIText* finalExpText = nullptr;
    engine::UIText* finalLvText = nullptr;
    engine::UISlider* finalExpSlider = nullptr;

    void ShowBossResult(int starCount, int score, int level, int exp, int expSlider) override;
    void ShowFinalResult(int starCount, int bossScore, int gameScore, int calorie, int enemyKilled, int level, int exp,
                         int expSlider) override;
    void CloseBossResult() override;
    void CloseFinalResult() override;

    /// Lights the first `starCount` of `stars` with `on`, the others with `off`.
    static void LightStars(const std::vector<engine::UIImage*>& stars, int starCount, engine::Color on,
                           engine::Color off);
    /// The selected robot's large picture on `image` (when a game master exists).
    static void ShowSelectedPortrait(engine::UIImage* image);

protected:
    void Start() override;
};

/// The colosseum's result panel: cows rescued, enemies, score and the run's stars. The level ends through
/// `ShowFinalResult`, which fills it as the colosseum's own operation does (its calories slot counts cows).
class ColloseumResultPanelBehaviour : public GameResultPanelBase {
public:
    engine::GameObject* resultPanel = nullptr;
    engine::Color starON{1, 0.85f, 0.1f, 1};
    engine::Color starOFF{0.3f, 0.3f, 0.3f, 1};
    std::vector<engine::UIImage*> resultStars;
    engine::UIImage* resultVexorPic = nullptr;
    engine::UIText* resultQuoteText = nullptr;
    engine::UIText* resultSapiSave = nullptr;
    engine::UIText* resultEnemyKill = nullptr;
    engine::UIText* resultScoreText = nullptr;
    engine::UIText* resultExpText = nullptr;
    engine::UIText* resultLvText = nullptr;
    engine::UISlider* resultExpSlider = nullptr;

    /// Arguments taken as (starCount, sapiSave, enemyKill, score, level, exp, expSlider).
    void ShowFinalResultColoseum(int starCount, int sapiSave, int enemyKill, int score, int level, int exp,
                                 int expSlider) override;
    void ShowFinalResult(int starCount, int bossScore, int gameScore, int calorie, int enemyKilled, int level, int exp,
                         int expSlider) override;
    void CloseBossResult() override;

protected:
    void Start() override;
};

}  // namespace vexor
