#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/tween.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class ParticleSystem;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

class CarController2D;
class SelectCarBehaviour;
class TimerProgress;

/// The hill race's controller: places the car (or opens the car choice for a robot without a car form), counts
/// calories and distance on the HUD, pauses and leaves, and on RACING_RESULT works out stars, score and experience
/// once, keeps the best stars as the third map's mini-game star, sends the score (game id 15), saves and shows the
/// result panel; the end button follows 4 s later.
class ScoreManager : public engine::Component {
public:
    static constexpr int kPausedResume = 0;
    static constexpr int kPausedQuit = 3;
    static constexpr int kConfirmCar = 0;
    static constexpr int kLeave = 1;

    // Configured.
    engine::GameObject* selectCar = nullptr;
    engine::GameObject* showCarContainer = nullptr;
    engine::GameObject* PlayerHolder = nullptr;
    engine::GameObject* endButton = nullptr;
    engine::UIText* CalorieDisplayOnGame = nullptr;
    engine::UIText* DistanceDisplayOnGame = nullptr;
    engine::ParticleSystem* HitEffect = nullptr;
    engine::GameObject* GameResultNotification = nullptr;
    engine::UIImage* VexorImage = nullptr;
    std::vector<engine::UIImage*> StarImage;
    engine::UIText* Txt_Gameover_ResultPanel = nullptr;
    engine::UIText* Txt_TotalScore_ResultPanel = nullptr;
    engine::UIText* Txt_CalPoin_ResultPanel = nullptr;
    engine::UIText* Txt_Distance_ResultPanel = nullptr;
    engine::UIText* Txt_EXP_ResultPanel = nullptr;
    engine::UIText* level_ui = nullptr;
    engine::UISlider* exp_ui = nullptr;
    TimerProgress* timer = nullptr;

    // Run-time.
    bool isPaused = false;
    int calorie = 0;
    int distance = 0;
    int totalScore = 0;
    int starCount = 0;
    int expGained = 0;
    bool gameStart = false;
    bool resultShown = false;
    bool overThreshold = false;
    int expLeft = 0;
    int threshold_exp = 0;
    int localLevel = 0;
    CarController2D* car = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Observe(bool add);
    void OnSpawnParticle(DvSender sender, const DvPayload& e);
    void OnItemPickup(DvSender sender, const DvPayload& e);
    void OnRacingResult(DvSender sender, const DvPayload& e);
    void OnPause(DvSender sender, const DvPayload& e);
    void OnGameParam(DvSender sender, const DvPayload& e);
    engine::Routine SetUp();
    engine::Routine ConfirmCar();
    engine::Routine ShowEndButton();
    engine::Routine ChangeScene(std::string target);
    void Leave(std::string target);
    void Result(bool win);
    void Post(const DvName& name, const DvPayload& e = {});

    bool leaving_ = false;
    engine::TweenHandle bar_;
};

}  // namespace vexor
