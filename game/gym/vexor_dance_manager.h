#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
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

class InfoTextPanel;
class ResultPanelBehaviour;

enum class DanceState : std::int32_t {
    STAND_BY = 0,
    REPLAY = 1,
    READY2DANCE = 2,
    DANCE_START = 3,
    DANCE_END = 4,
    RESULT = 5
};

/// The dance gym of the first city map: the robot shows a dance to a song, the player repeats it by shaking the
/// phone to the same song, and the shakes of the last dance give zero to three stars.
///
/// A small state machine of routines (`ChangeState`), each state entered one frame after it is asked for; any state
/// may be asked for at any time (UIBUTTON_GAMESTATE_CHANGE). Timed waits run on game time and stop while paused;
/// the shake loop reads the accelerometer every frame, paused or not, and its shakes count. The result applies the
/// robot's daily gym limit, keeps the best star count in map record 0, saves and sends the score (game id 17) on
/// the game master, so the send goes on if the player leaves.
class VexorDanceManager : public engine::Component {
public:
    static constexpr int kGameId = 17;
    static constexpr int kMapIndex = 0;

    // Configured.
    int danceCount = 1;
    engine::GameObject* vexorContainer = nullptr;
    int oneStarPointTreshold = 0;
    int twoStarPointTreshold = 0;
    int threeStarPointTreshold = 0;
    float ShakeDetectionThreshold = 2.0f;
    float MinShakeInterval = 0.5f;
    engine::GameObject* startButton = nullptr;
    engine::GameObject* ingameButton = nullptr;
    engine::GameObject* endButton = nullptr;
    engine::UIText* tutorialText = nullptr;
    InfoTextPanel* countdownText = nullptr;
    ResultPanelBehaviour* resultPanel = nullptr;
    engine::AudioSource* danceSongPlayer = nullptr;
    std::vector<std::shared_ptr<const engine::AudioClip>> danceSongs;
    engine::AudioSource* SFXPlayer = nullptr;
    std::vector<std::shared_ptr<const engine::AudioClip>> SFXClips;

    // Run time.
    float sqrShakeDetectionThreshold = 0;
    float timeSinceLastShake = 0;
    int shakeCounter = 0;
    DanceState currentState = DanceState::STAND_BY;
    int currentDanceCount = 0;
    int timer = 0;
    std::vector<int> dancePoseIndex{0, 1, 2, 3, 4};
    int currentDancePoseIndex = 0;
    int selectedIndex = 0;
    bool isPaused = false;
    bool danceTime = false;
    bool isNewSession = true;
    std::optional<engine::Sprite> vexorImage;
    bool resultHasMessage = false;
    std::string savedMessage;
    InformationWindowClient infoWindow{this};

    void ChangeState(DanceState state);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnGameStateChange(DvSender sender, const DvPayload& e);
    void OnPause(DvSender sender, const DvPayload& e);
    void OnGameParamSelect(DvSender sender, const DvPayload& e);
    void OnPoseDone(DvSender sender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);
    void OnGameDataReady(DvSender sender, const DvPayload& e);

    engine::Routine StartSequence();
    engine::Routine DoChangeState(DanceState state);
    engine::Routine Countdown();
    engine::Routine DanceTimer(double seconds);
    engine::Routine DanceLoop();
    engine::Routine StarCount();
    engine::Routine Resume();

    void Post(const DvName& name, const DvPayload& e = {});
    void Pose(int pose);
    void SetTutorial(const std::string& text);
    void SetShown(engine::GameObject* group, bool shown);
    /// Length of the dance's song; 0 (logged) for a missing clip.
    double SongLength(int dance) const;
    void PlaySong();
    void PlayEffect(std::size_t clip);
    void Leave(const std::string& target);

    bool leaving_ = false;
};

}  // namespace vexor
