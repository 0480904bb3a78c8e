/*
 * Runs the race as a chain of routines. Start launches Spawning, which either places the cars and
 * hands over to Opening, or ends at the car selection until CarConfirmed launches it again.
 * Opening finds the managers, holds the karts, posts RACING_READY and calls StartRace after two
 * timed waits. Once initReady is set, Update polls the objectives and the clock until EndGame,
 * then only drives the volume fade. The flags raceEnded, isPaused and leaving_ decide which later
 * calls and button messages still have an effect.
 */
#include "game/racing/game_flow_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/timeline_player.h"
#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "game/core/audio_utility.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/select_car_behaviour.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_recorder_racing.h"
#include "game/racing/objective.h"
#include "game/racing/objective_hud.h"
#include "game/racing/time_display.h"
#include "game/racing/time_manager.h"

namespace vexor {

void RaceFollowCamera::LateUpdate() {
    if (!target) return;
    // The distance follows the target's own forward axis, but the height is along world up, so a
    // car leaning sideways does not swing the camera. A target at the origin facing +z puts it at
    // (0, 3, -7) with the default values.
    const engine::Vec3 position = target->position() - target->forward() * distance + engine::Vec3::Up() * height;
    transform().SetPosition(position);
    // Comes after the move, because the view direction depends on the camera's new position.
    transform().LookAt(target->position());
}

void GameFlowManager::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&GameFlowManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.AddObserver(DvHandler::Of<&GameFlowManager::OnGameParam>(this), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
}

void GameFlowManager::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&GameFlowManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.RemoveObserver(DvHandler::Of<&GameFlowManager::OnGameParam>(this), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
}

void GameFlowManager::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

void GameFlowManager::Start() {
    StartRoutine(Spawning());
}

engine::GameObject* GameFlowManager::PlaceLoaded(const std::string& key, engine::Transform* parent) {
    GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = master ? master->GetLoadedObject(key) : nullptr;
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    // A missing game master, a key that is not loaded and an asset of another kind all end here.
    // Callers must be ready for nullptr.
    if (!model) {
        runtime().log().Error("content error: no template \"" + key + "\" is loaded");
        return nullptr;
    }
    engine::GameObject* parentObject = parent ? &parent->gameObject() : nullptr;
    return runtime().Instantiate(engine::TemplateData{model->templateName, key, model->data}, {}, {}, parentObject,
                                 key);
}

engine::Routine GameFlowManager::Spawning() {
    GameMaster* master = GameMaster::instance;
    if (!master) {
        runtime().log().Error("GameFlowManager: no game master; the race cannot be set up");
        co_return;
    }
    // A car chosen for the hill race (a "_HILL" model) cannot drive here.
    if (!master->selectedCarCID.ends_with("_CAR")) master->selectedCarCID.clear();
    const CharacterData* robot = master->GetSelectedCharData();
    // A speed value above zero is what marks a robot as having a car form.
    const bool hasCarForm = robot && robot->charR_SPD > 0;
    // Only a robot without a car form and with no car chosen goes to the selection. A chosen car
    // wins even if the robot has a form of its own.
    if (!hasCarForm && master->selectedCarCID.empty()) {
        if (selectCar) {
            selectCar->gameObject().SetActive(true);
            selectCar->StartPopulateCar();
        } else {
            runtime().log().Error("GameFlowManager: the robot has no car form and there is no car selection");
        }
        // The routine ends here instead of waiting. CarConfirmed starts a fresh one, which gets
        // past this test once selectedCarCID holds a name ending in "_CAR".
        co_return;
    }
    // The robot's own car is named after it: "R1" gives "R1_CAR".
    if (master->selectedCarCID.empty()) master->selectedCarCID = master->selectedCID + "_CAR";
    if (selectCar) selectCar->gameObject().SetActive(false);
    if (showCarObject) showCarObject->SetActive(false);
    master->mainmenuLastPanel = MenuPanelTypes::MAIN;
    master->mainmenuBackTo = MenuPanelTypes::MAIN;

    engine::GameObject* track =
        PlaceLoaded("City Racing Track", racingTrackContainer ? &racingTrackContainer->transform() : nullptr);
    auto* trackBehaviour = track ? track->GetComponentInChildren<TrackBehaviour>() : nullptr;
    // Without the behaviour there are no start points, so the setup stops before any car is placed
    // and Opening never runs.
    if (!trackBehaviour) {
        runtime().log().Error("GameFlowManager: the track has no TrackBehaviour");
        co_return;
    }
    // A track without a path gives an empty list. The cars are still placed, but have no waypoints
    // to drive to or count.
    const std::vector<engine::Transform*> path =
        trackBehaviour->pathRacing ? trackBehaviour->pathRacing->nodes : std::vector<engine::Transform*>{};
    // The position in this array is the racer's id everywhere: 0 is the player, 1 and 2 are the
    // rivals. The recorder's player list, its progress rows and the finishing order use the same
    // numbers.
    const std::pair<std::string, engine::Transform*> cars[] = {{master->selectedCarCID, trackBehaviour->playerStartPos},
                                                               {"ENY_UNIT_A_CAR", trackBehaviour->unitAStartPos},
                                                               {"ENY_UNIT_B_CAR", trackBehaviour->unitBStartPos}};
    if (racingRecorder) racingRecorder->SetNodes(path);
    for (int index = 0; index < 3; ++index) {
        engine::GameObject* car = PlaceLoaded(cars[index].first, cars[index].second);
        // One missing model costs only that car; the others are still placed.
        if (!car) continue;
        // The car is a child of its start point, so a zero local pose puts it exactly there.
        car->transform().SetLocalPositionAndRotation({}, engine::Quat::Identity());
        if (racingRecorder) racingRecorder->AddPlayer(index, &car->transform());
        if (auto* controller = car->GetComponentInChildren<EnemyController>()) {
            controller->SetPath(path);
            // Role, id, codeid, path and recorder are all set before Opening posts RACING_READY,
            // because that message makes the controller pick its stats from them.
            controller->racingRecord = racingRecorder;
            if (index == 0) {
                controller->tipeKarakter = RacingCharacterType::Player;
                controller->id = 0;
                // The kart's numbers are those of the robot whose car it is (a chosen car for a robot without one).
                const std::string& car = master->selectedCarCID;
                // "R1_CAR" becomes "R1". The length test keeps a bare "_CAR" from giving an empty
                // code; the robot's own id is used instead.
                const bool suffixed = car.size() > 4 && car.ends_with("_CAR");
                controller->codeid = suffixed ? car.substr(0, car.size() - 4) : master->selectedCID;
            } else {
                controller->id = index;
            }
        }
        if (index == 0) {
            playerKart = car->GetComponentInChildren<ArcadeKart>();
            // Rivals' side probes recognise the player's car by this tag.
            car->SetTag("Player");
            if (folowCam) folowCam->target = &car->transform();
        }
    }
    // Leaves a frame between placing the cars and Opening, which searches the scene for them and
    // posts the message their controllers listen for.
    co_await engine::NextFrame();
    StartRoutine(Opening());
}

engine::Routine GameFlowManager::Opening() {
    if (autoFindKarts) {
        karts = runtime().FindObjectsOfType<ArcadeKart>();
        // Only a fallback: the kart found while spawning is kept if there is one.
        if (!playerKart && !karts.empty()) playerKart = karts.front();
    }
    m_ObjectiveManager = runtime().FindObjectOfType<ObjectiveManager>();
    m_TimeManager = runtime().FindObjectOfType<TimeManager>();
    if (!playerKart) runtime().log().Error("GameFlowManager: no kart for the player in the scene");
    if (!m_ObjectiveManager) runtime().log().Error("GameFlowManager: no ObjectiveManager in the scene");
    if (!m_TimeManager) runtime().log().Error("GameFlowManager: no TimeManager in the scene");
    // Stopping here leaves initReady false, so Update stays idle and the race never starts.
    if (!playerKart || !m_ObjectiveManager || !m_TimeManager) co_return;

    AudioUtility::SetMasterVolume(runtime(), 1);
    for (DisplayMessage* message : {winDisplayMessage, loseDisplayMessage})
        if (message) message->gameObject().SetActive(false);
    // The clock and the karts are held together and released together in StartRace.
    m_TimeManager->StopRace();
    for (ArcadeKart* kart : karts)
        kart->canMove = false;

    Post(DvMessageCenter::RACING_READY);
    // From here Update may end the race, even though the karts are still held.
    initReady = true;
    // 1 is sent when the race is set up, and 0 before a confirmed car or a scene change.
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    co_await engine::WaitForSeconds(2.0);
    ShowRaceCountdownAnimation();
    // Runs alongside this routine, so the objective messages do not delay the start. The karts are
    // released 3 s after the countdown begins, 5 s after RACING_READY.
    StartRoutine(ShowObjectives());
    co_await engine::WaitForSeconds(3.0);
    StartRace();
}

engine::Routine GameFlowManager::ShowObjectives() {
    // Checks again every frame, so objectives that register late are still shown.
    while (!m_ObjectiveManager || m_ObjectiveManager->m_Objectives.empty())
        co_await engine::NextFrame();
    co_await engine::WaitForSeconds(0.2);
    // A copy, because the manager's list may change during the waits and would then invalidate the
    // loop. Three objectives are shown at about 0.2, 1.2 and 2.2 s.
    const std::vector<Objective*> objectives = m_ObjectiveManager->m_Objectives;
    for (Objective* objective : objectives) {
        if (objective->displayMessage) objective->displayMessage->Display();
        co_await engine::WaitForSeconds(1.0);
    }
}

void GameFlowManager::ShowRaceCountdownAnimation() {
    if (raceCountdownTrigger) raceCountdownTrigger->Play();
}

void GameFlowManager::StartRace() {
    for (ArcadeKart* kart : karts)
        kart->canMove = true;
    if (m_TimeManager) m_TimeManager->StartRace();
    TimeDisplay::OnRaceStart.Raise();
}

void GameFlowManager::Update() {
    if (!initReady) return;
    if (gameState == RacingGameState::Play && !raceEnded) {
        // Tested before the clock, so completing the last objective in the same frame as the time
        // runs out counts as a win.
        if (m_ObjectiveManager && m_ObjectiveManager->AreAllObjectivesCompleted())
            EndGame(true);
        else if (m_TimeManager && m_TimeManager->IsFinite && m_TimeManager->IsOver)
            EndGame(false);
        return;
    }
    if (!raceEnded) return;
    elapsedTimeBeforeEndScene += runtime().time().deltaTime;
    const float volume = EndFadeVolume(static_cast<float>(runtime().time().time));
    // A negative value means the fade has not begun, and the volume is left alone.
    if (volume >= 0) AudioUtility::SetMasterVolume(runtime(), volume);
}

float GameFlowManager::EndFadeVolume(float now) const {
    if (!raceEnded || elapsedTimeBeforeEndScene < endSceneLoadDelay) return -1;
    // With the default delays the target time is 7 s after the end. The result is 1 at 4 s, 0.5 at
    // 5.5 s and 0 at 7 s, and the clamp holds it at 0 afterwards. endSceneLoadDelay is the divisor
    // and must be above zero.
    return std::clamp(1 - std::fabs(1 - (m_TimeLoadEndGameScene - now) / endSceneLoadDelay), 0.0f, 1.0f);
}

void GameFlowManager::EndGame(bool win) {
    // The first call decides the result; later ones cannot turn a win into a loss or play the
    // sound again.
    if (raceEnded) return;
    raceEnded = true;
    if (m_TimeManager) m_TimeManager->StopRace();
    gameState = win ? RacingGameState::Won : RacingGameState::Lost;
    if (endGameFadeCanvasGroup) endGameFadeCanvasGroup->SetActive(true);
    // Sets the moment the fade reaches silence, which EndFadeVolume counts back from: 3 + 4 = 7 s
    // from now by default.
    m_TimeLoadEndGameScene = static_cast<float>(runtime().time().time) + endSceneLoadDelay + delayBeforeFadeToBlack;
    DisplayMessage* message = win ? winDisplayMessage : loseDisplayMessage;
    if (win && victorySound) {
        engine::GameObject* sfx = runtime().CreateGameObject("SFX_victory", &gameObject());
        auto* source = sfx->AddComponent<engine::AudioSource>();
        source->SetClip(victorySound);
        source->SetOutputAudioMixerGroup(AudioUtility::GetAudioGroup(runtime(), AudioUtility::AudioGroups::HUDVictory));
        // Uses the same delay as the message below, so sound and text come together.
        source->PlayDelayed(delayBeforeWinMessage);
    }
    if (message) {
        message->delayBeforeShowing = delayBeforeWinMessage;
        message->autoDisplayOnAwake = true;
        // Activated last, so that the delay and the automatic display are already set when the
        // message object starts up.
        message->gameObject().SetActive(true);
    }
    Post(DvMessageCenter::RACING_END);
}

void GameFlowManager::OnPause(DvSender, const DvPayload&) {
    if (leaving_) return;
    isPaused = true;
    runtime().time().timeScale = 0;
    Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

void GameFlowManager::OnGameParam(DvSender, const DvPayload& e) {
    const auto* parameter = e.TryGet<std::int32_t>();
    if (!parameter || leaving_) return;
    // One message serves several panels, so the meaning of the number depends on the pause state.
    // While paused only 0 (resume) and 3 (main menu) act; otherwise only 5 (back) and 4 (confirm
    // the car) do.
    if (isPaused) {
        if (*parameter == 0) {
            runtime().time().timeScale = 1;
            isPaused = false;
            Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{0}));
        } else if (*parameter == 3) {
            runtime().time().timeScale = 1;
            // Must come before ChangeScene, which starts the leaving routine; the other way round
            // that routine would be stopped too.
            runtime().StopAllRoutinesOfActiveScene();
            ChangeScene("MainMenu_Scene");
        }
        return;
    }
    if (*parameter == 5) {
        GameMaster* master = GameMaster::instance;
        ChangeScene(master ? master->prevSceneName : std::string("MainMenu_Scene"));
    } else if (*parameter == 4) {
        StartRoutine(CarConfirmed());
    }
}

engine::Routine GameFlowManager::CarConfirmed() {
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    // Gives the state change posted above 0.7 s before the selection disappears.
    co_await engine::WaitForSeconds(0.7);
    if (selectCar) selectCar->gameObject().SetActive(false);
    Post(DvMessageCenter::RACING_CAR_SELECTED);
    StartRoutine(Spawning());
}

void GameFlowManager::ChangeScene(const std::string& scenename) {
    // Set at once, so pause and button messages are ignored during the wait in Leave.
    leaving_ = true;
    StartRoutine(Leave(scenename));
}

// Takes the name by value because a routine can outlive the caller's string, and OnGameParam
// passes temporaries.
engine::Routine GameFlowManager::Leave(std::string scenename) {
    if (endButton) endButton->SetActive(false);
    if (GameMaster* master = GameMaster::instance) master->nextSceneName = scenename;
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.7);
    // The scene loaded is the same for every target; the real destination travels in
    // nextSceneName.
    runtime().LoadScene("Loading_Scene");
}

}  // namespace vexor
