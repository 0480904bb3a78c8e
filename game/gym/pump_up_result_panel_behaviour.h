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

/// The pump-up's result panel: the robot's large picture, the quote, lit stars, score, experience and level.
class PumpUpResultPanelBehaviour : public GameResultPanelBase {
public:
    engine::GameObject* resultPanel = nullptr;
    engine::Color starON{1, 0.85f, 0.1f, 1};
    engine::Color starOFF{0.3f, 0.3f, 0.3f, 1};
    std::vector<engine::UIImage*> bossStars;
    engine::UIImage* bossVexorPic = nullptr;
    engine::UIText* bossResultText = nullptr;
    engine::UIText* bossScoreText = nullptr;
    engine::UIText* bossExpText = nullptr;
    engine::UIText* bossLvText = nullptr;
    engine::UISlider* bossExpSlider = nullptr;

    void ShowBossResult(int starCount, int score, int level, int exp, int expSlider) override;
    void CloseBossResult() override;

protected:
    void Start() override;
};

}  // namespace vexor
