#pragma once

#include <optional>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/color.h"
#include "game/core/dv_handler.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

/// The self-contained star result window: `ShowResult` (or RESULTWINDOW_RESULT_DATA with a `ResultData`) fills the
/// texts and portrait, shows the backgrounds, then reveals the stars one by one on game time.
///
/// Enabled, it resets (no portrait, backgrounds hidden, every star off) and observes the notification. `animator`
/// (integer "animationState": 1 opening, 2 done) and both sounds are optional.
class ResultPanelBehaviour : public engine::Component {
public:
    engine::Animator* animator = nullptr;
    engine::UIText* resultText = nullptr;
    engine::UIText* scoreText = nullptr;
    engine::UIText* expText = nullptr;
    engine::UIText* levelText = nullptr;
    engine::UISlider* expSlider = nullptr;
    std::vector<engine::UIImage*> starImages;
    engine::Color starColorOff{0.3f, 0.3f, 0.3f, 1};
    engine::Color starColorOn{1, 0.85f, 0.1f, 1};
    engine::AudioSource* pointFXSource = nullptr;
    engine::AudioSource* cheerSource = nullptr;
    int starCount = 0;
    engine::UIImage* vexorImage = nullptr;
    engine::GameObject* BGImage = nullptr;
    engine::GameObject* BGItem = nullptr;

    /// "NICE", "GOOD", "GREAT" or "EXCELENT" for 0 to 3 stars (and "NICE" for anything else).
    static const char* ResultQuote(int stars);

    void ShowResult(const std::optional<engine::Sprite>& image, int starRating, int score, int level, int exp,
                    float slider);
    /// True once the reveal has lit every star and cheered.
    bool revealDone() const { return revealDone_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnResultData(DvSender sender, const DvPayload& e);
    engine::Routine Reveal();
    void SetAnimationState(int state);

    bool revealDone_ = false;
};

}  // namespace vexor
