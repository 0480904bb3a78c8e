#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

/// The arena's health bars and result panel. The bars fill to full over 3 s once the player's portrait is known;
/// each change then moves a bar to its new value over 0.7 s, and a bar that steps at or below 0 posts
/// HEALTHBAR_ZERO (0 the player's, 1 the boss's) and shows the result: "MENANG" or "KALAH" and the stars won.
class FinalUIManager : public engine::Component {
public:
    static constexpr float kFillSeconds = 3, kMoveSeconds = 0.7f;

    engine::UISlider* playerBar = nullptr;
    engine::UISlider* enemyBar = nullptr;
    engine::UIImage* playerPortrait = nullptr;
    engine::UIImage* enemyPortrait = nullptr;
    engine::GameObject* resultPanel = nullptr;
    engine::UIText* resultText = nullptr;
    engine::UIText* starsText = nullptr;
    engine::UIImage* stars[3] = {nullptr, nullptr, nullptr};

    /// Sets the portraits and the bars' maxima and starts their fill.
    void SetUp(const std::string& playerPic, const std::string& enemyPic, float playerMax, float enemyMax);
    void MovePlayerBar(float value);
    void MoveEnemyBar(float value);
    bool ResultShown() const;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Bar {
        engine::UISlider* slider = nullptr;
        float from = 0, to = 0, duration = 0, elapsed = 0;
        bool moving = false;
        bool change = false;  ///< A change after the fill: a step at 0 empties the bar.
    };
    void Move(Bar& bar, float value, float seconds, bool change);
    void Step(Bar& bar, int zeroId, float dt);
    void ShowResult();

    Bar player_, enemy_;
};

}  // namespace vexor
