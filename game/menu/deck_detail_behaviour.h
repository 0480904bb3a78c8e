#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/tween.h"

namespace engine {
class GameObject;
class UIImage;
class UIRect;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

/// The deck's detail card: a panel that grows open behind a black curtain while the large picture slides in, and
/// shrinks closed again. Open and close requests made while it moves are ignored. The motion runs on the runtime's
/// `Tweens` service (without it, the card jumps to its end state). When the card is disabled in the middle of a
/// move, the move is finished at once, so it never stays half open.
class DeckDetailBehaviour : public engine::Component {
public:
    // Configured.
    engine::UIRect* panelRect = nullptr;
    engine::GameObject* blackCurtaint = nullptr;
    float tweenSpeed = 0.2f;
    engine::UIText* CharaName = nullptr;
    engine::UIText* CharaDetail = nullptr;
    engine::UIText* CharaLevel = nullptr;
    engine::UIText* CharaACC = nullptr;
    engine::UIText* CharaATK = nullptr;
    engine::UIText* CharaDEF = nullptr;
    engine::UIText* CharaHP = nullptr;
    engine::UISlider* xpSlider = nullptr;
    engine::UIImage* largeImage = nullptr;
    engine::UIRect* largeImageRect = nullptr;
    std::vector<engine::UIImage*> poseImages;
    engine::UIRect* posePanel = nullptr;
    engine::Vec2 openRect{775, 430};
    engine::Vec2 closeRect{775, 0};
    engine::Vec2 openImgPos{-291, 37};
    engine::Vec2 closeImgPos{-1000, 37};

    bool isOpen = false;
    bool isAnimating() const { return animating_; }

    void OpenDetail();
    void CloseDetail();

protected:
    void Start() override;
    void OnDisable() override;

private:
    /// Starts the move towards the open (or closed) state; jumps there without tweens.
    void Move(bool open);
    void Finish(bool open);

    bool animating_ = false;
    bool opening_ = false;
    engine::TweenHandle panelTween_;
    engine::TweenHandle imageTween_;
};

}  // namespace vexor
