#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/racing/class_event.h"

namespace engine {
class GameObject;
class Transform;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

struct RacingResultData {
    std::string sprite_name;
    int rank = 0;
    int total_calori = 0;
    float time = 0;
};

struct DetailPlayerInfo {
    int id = 0;
    int node = 0;
    float distance = 0;
};

/// The race recorder: registers the racers, keeps the speed display, offers the pedal buttons and, when the race
/// ends, ranks the player, works out stars, score and experience, saves, sends the score (game id 13) and shows the
/// result panel; 4 s later the end button appears.
class GameRecorderRacing : public engine::Component {
public:
    static constexpr int kGameId = 13;
    static inline ClassEvent<> Accelerate;
    static inline ClassEvent<> Break;

    // Configured.
    engine::GameObject* HUD = nullptr;
    engine::GameObject* endStageClosure = nullptr;
    /// Sprites of the pressed accelerate and brake buttons.
    std::array<std::string, 2> buttonSprite;
    engine::UIText* speedText = nullptr;
    engine::GameObject* endButton = nullptr;
    engine::UIImage* r_image = nullptr;
    engine::GameObject* parentScore = nullptr;
    engine::UIText* score_ui = nullptr;
    engine::UIText* brivanta_ui = nullptr;
    engine::UIText* timer_ui = nullptr;
    engine::UIText* rank_ui = nullptr;
    engine::UIText* rank_uiST = nullptr;
    engine::UIText* level_ui = nullptr;
    engine::UIText* exp_val = nullptr;
    engine::UISlider* exp_ui = nullptr;
    std::array<engine::UIImage*, 3> starsImage{};

    // Run time.
    std::vector<int> rankPos;
    std::vector<int> rankWinner;
    std::vector<DetailPlayerInfo> d_players;
    std::vector<engine::Transform*> players;
    std::vector<engine::Transform*> nodes;
    float speedPlayer = 0;
    bool initReady = false;
    int starCount = 0;
    int totalScore = 0;
    int expGained = 0;
    RacingResultData playerResultData;
    bool overThreshold = false;
    int expLeft = 0;
    int threshold_exp = 0;
    int localLevel = 0;
    bool resultShown = false;

    void AddPlayer(int index, engine::Transform* transform);
    void SetNodes(const std::vector<engine::Transform*>& path);
    void UpdateNodes(int id, int node);
    void TouchFinishLine(int id) { rankWinner.push_back(id); }
    void SetPlayerName(const std::string& name);
    void ButtonAcceleratePress(engine::UIImage* image);
    void ButtonBreakPress(engine::UIImage* image);
    /// The result as RACING_END computes and shows it.
    void ShowResult();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnReady(DvSender, const DvPayload&) { initReady = true; }
    void OnEnd(DvSender, const DvPayload&) { ShowResult(); }
    void OnCalorie(DvSender, const DvPayload& e);
    void OnTime(DvSender, const DvPayload& e);
    void Toggle(engine::UIImage* image, const std::string& pressed, std::string& normal);
    engine::Routine ResultRoutine(float barTarget, float barSeconds);

    std::string accelNormal_;
    std::string brakeNormal_;
};

}  // namespace vexor
