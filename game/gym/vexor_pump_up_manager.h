#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/information_window_client.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

class GameResultPanelBase;

enum class PumpUpState : std::int32_t {
    STAND_BY = 0,
    INGAME_READY = 1,
    INGAME_RPUMP = 2,
    INGAME_LPUMP = 3,
    INGAME_DBLPUMP = 4,
    RESULT = 5
};

/// The pump-up gym of the second city map: three five-second lift phases (right arm, left arm, both) start by
/// themselves; shaking the phone makes the robot lift, and every lift its animation completes scores a point
/// (VEXORPUMPUP_POINTSCORE, in any state). The gym as a whole counts three plays a day in map record 1: past them
/// the score still counts and is sent (game id 18), experience does not.
class VexorPumpUpManager : public engine::Component {
public:
    static constexpr int kGameId = 18;
    static constexpr int kMapIndex = 1;

    // Configured.
    engine::GameObject* VexorContainer = nullptr;
    float ShakeDetectionThreshold = 2.0f;
    float MinShakeInterval = 0.5f;
    engine::GameObject* upperBarInGame = nullptr;
    engine::UIText* debug1 = nullptr;
    engine::UIText* debug2 = nullptr;
    engine::UIText* infoText = nullptr;
    engine::UIText* countdownTextRight = nullptr;
    engine::UIText* countdownTextLeft = nullptr;
    int oneStarPointTreshold = 0;
    int twoStarPointTreshold = 0;
    int threeStarPointTreshold = 0;
    GameResultPanelBase* resultPanel = nullptr;
    engine::GameObject* endButton = nullptr;
    engine::AudioSource* SFXPlayer = nullptr;
    engine::AudioSource* CheerPlayer = nullptr;
    std::vector<std::shared_ptr<const engine::AudioClip>> SFXClips;

    // Run time.
    float sqrShakeDetectionThreshold = 0;
    float timeSinceLastShake = 0;
    PumpUpState currentState = PumpUpState::STAND_BY;
    int pumpCounter = 0;
    int timer = 0;
    bool isPumping = false;
    bool isPaused = false;
    /// The note of a locked robot or a spent gym, shown once the score dialog is answered.
    bool resultHasMessage = false;
    std::string savedMessage;
    InformationWindowClient infoWindow{this};

    void ChangeState(PumpUpState state);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameStateChange(DvSender sender, const DvPayload& e);
    void OnPause(DvSender sender, const DvPayload& e);
    void OnGameParamSelect(DvSender sender, const DvPayload& e);
    void OnPointScore(DvSender sender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);

    engine::Routine StartSequence();
    engine::Routine DoChangeState(PumpUpState state);
    engine::Routine Phase(PumpUpState phase);
    engine::Routine Counter(int start);
    engine::Routine PumpLoop(int liftPose);
    engine::Routine ResultRoutine();
    engine::Routine ScoreComputation();

    void Post(const DvName& name, const DvPayload& e = {});
    void Pose(int pose);
    void SetText(engine::UIText* label, const std::string& text);
    /// The counter labels of the phase being played (both in the double phase).
    void SetPhaseLabels(PumpUpState phase, const std::string& text);
    void PlayEffect(std::size_t clip);
    std::shared_ptr<const engine::AudioClip> Clip(std::size_t clip) const;
    void Leave(const std::string& target);

    bool leaving_ = false;
};

}  // namespace vexor
