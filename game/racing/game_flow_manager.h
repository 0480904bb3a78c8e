#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_payload.h"
#include "game/racing/racing_types.h"

namespace engine {
class AudioClip;
class GameObject;
class TimelinePlayer;
class Transform;
}  // namespace engine

namespace vexor {

class ArcadeKart;
class DisplayMessage;
class GameRecorderRacing;
class ObjectiveManager;
class SelectCarBehaviour;
class TimeManager;

/// The track's waypoints, in driving order.
class PathRacing : public engine::Component {
public:
    std::vector<engine::Transform*> nodes;
};

/// On the track template: its path and the three start points.
class TrackBehaviour : public engine::Component {
public:
    PathRacing* pathRacing = nullptr;
    engine::Transform* playerStartPos = nullptr;
    engine::Transform* unitAStartPos = nullptr;
    engine::Transform* unitBStartPos = nullptr;
};

/// A chase camera: after each frame it sits `distance` behind and `height` above its target and looks at it.
class RaceFollowCamera : public engine::Component {
public:
    engine::Transform* target = nullptr;
    float distance = 7;
    float height = 3;

protected:
    void LateUpdate() override;
};

/// The kart race's controller: spawns the track and the three cars (asking for a car first when the robot has no
/// car form), opens the curtain, plays the countdown, starts the race, ends it once (won when every required
/// objective is complete, lost when the time limit runs out), fades the music and handles pause and leaving.
class GameFlowManager : public engine::Component {
public:
    // Configured.
    SelectCarBehaviour* selectCar = nullptr;
    engine::GameObject* showCarObject = nullptr;
    RaceFollowCamera* folowCam = nullptr;
    engine::GameObject* racingTrackContainer = nullptr;
    GameRecorderRacing* racingRecorder = nullptr;
    engine::TimelinePlayer* raceCountdownTrigger = nullptr;
    DisplayMessage* winDisplayMessage = nullptr;
    DisplayMessage* loseDisplayMessage = nullptr;
    std::shared_ptr<const engine::AudioClip> victorySound;
    engine::GameObject* endGameFadeCanvasGroup = nullptr;
    engine::GameObject* endButton = nullptr;
    float endSceneLoadDelay = 3;
    float delayBeforeFadeToBlack = 4;
    float delayBeforeWinMessage = 2;
    bool autoFindKarts = true;

    // Run time.
    bool isPaused = false;
    RacingGameState gameState = RacingGameState::Play;
    ArcadeKart* playerKart = nullptr;
    std::vector<ArcadeKart*> karts;
    ObjectiveManager* m_ObjectiveManager = nullptr;
    TimeManager* m_TimeManager = nullptr;
    float m_TimeLoadEndGameScene = 0;
    float elapsedTimeBeforeEndScene = 0;
    bool initReady = false;
    bool raceEnded = false;

    void StartRace();
    void EndGame(bool win);
    void ShowRaceCountdownAnimation();
    void ChangeScene(const std::string& scenename);
    /// The master volume the end fade asks for at `now`, or a negative value before the fade begins.
    float EndFadeVolume(float now) const;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine Spawning();
    engine::Routine Opening();
    engine::Routine ShowObjectives();
    engine::Routine CarConfirmed();
    engine::Routine Leave(std::string scenename);
    engine::GameObject* PlaceLoaded(const std::string& key, engine::Transform* parent);
    void OnPause(DvSender, const DvPayload&);
    void OnGameParam(DvSender, const DvPayload& e);
    void Post(const DvName& name, const DvPayload& e = {});
    bool leaving_ = false;
};

}  // namespace vexor
