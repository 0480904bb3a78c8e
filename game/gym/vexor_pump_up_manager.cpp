/*
 * Plays the pump-up gym as a chain of routines. Start waits briefly and asks for the right-arm
 * phase; each Phase counts down, runs PumpLoop beside a second count, cheers and asks for the next
 * state, until ResultRoutine turns the collected points into stars, score and experience. PumpLoop
 * only changes the robot's pose from phone shakes, while points come back as notifications that
 * raise `pumpCounter`. Counter and PumpLoop share `timer`, and `currentState` has to be set before
 * a phase starts because Counter picks its labels by it. Once `leaving_` is set, pause and menu
 * input is ignored.
 */
#include "game/gym/vexor_pump_up_manager.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/city/game_result_panel_base.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/gym/gym_rules.h"
#include "game/gym/gym_support.h"
#include "game/gym/pose_model.h"

namespace vexor {

namespace {
constexpr int kPoseIdle = 0;
constexpr int kPoseCheer = 11;
constexpr engine::Color kRed{1, 0.2f, 0.2f, 1};

// Anything other than the right or left phase gets the double lift, so call it with a lift phase
// only.
int LiftPose(PumpUpState phase) {
    return phase == PumpUpState::INGAME_RPUMP ? 20 : phase == PumpUpState::INGAME_LPUMP ? 21 : 22;
}
}  // namespace

// Each registration needs its counterpart in OnDisable, with the same method and the same
// notification name.
void VexorPumpUpManager::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&VexorPumpUpManager::OnGameStateChange>(this),
                    DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE);
    bus.AddObserver(DvHandler::Of<&VexorPumpUpManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.AddObserver(DvHandler::Of<&VexorPumpUpManager::OnGameParamSelect>(this),
                    DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.AddObserver(DvHandler::Of<&VexorPumpUpManager::OnPointScore>(this), DvMessageCenter::VEXORPUMPUP_POINTSCORE);
    bus.AddObserver(DvHandler::Of<&VexorPumpUpManager::OnInfoWindowResponse>(this),
                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void VexorPumpUpManager::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&VexorPumpUpManager::OnGameStateChange>(this),
                       DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE);
    bus.RemoveObserver(DvHandler::Of<&VexorPumpUpManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.RemoveObserver(DvHandler::Of<&VexorPumpUpManager::OnGameParamSelect>(this),
                       DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.RemoveObserver(DvHandler::Of<&VexorPumpUpManager::OnPointScore>(this), DvMessageCenter::VEXORPUMPUP_POINTSCORE);
    bus.RemoveObserver(DvHandler::Of<&VexorPumpUpManager::OnInfoWindowResponse>(this),
                       DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void VexorPumpUpManager::Start() {
    // The timed waits run on game time, so a scale of 0 carried over from before would hold
    // StartSequence at its first wait.
    runtime().time().timeScale = 1;
    if (upperBarInGame) upperBarInGame->SetActive(true);
    if (endButton) endButton->SetActive(false);
    // Clip 2 is the cheer of the two single-arm phases; Phase swaps in clip 3 for the double one.
    if (CheerPlayer) CheerPlayer->SetClip(Clip(2));
    // Squared once so that PumpLoop can compare squared lengths without a root: a threshold of 2.0
    // becomes 4.0. Later changes to ShakeDetectionThreshold have no effect.
    sqrShakeDetectionThreshold = ShakeDetectionThreshold * ShakeDetectionThreshold;
    if (GameMaster* master = GameMaster::instance) {
        EnterGym(*master, kMapIndex);
        PlacePoseModel(*this, master->selectedCID, VexorContainer);
    }
    StartRoutine(StartSequence());
}

engine::Routine VexorPumpUpManager::StartSequence() {
    co_await engine::WaitForSeconds(0.3);
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    co_await engine::WaitForSeconds(2.0);
    ChangeState(PumpUpState::INGAME_RPUMP);
}

void VexorPumpUpManager::ChangeState(PumpUpState state) {
    StartRoutine(DoChangeState(state));
}

// The frame's wait lets the routine that asked for the state finish its own step first.
// `currentState` keeps the old value until then, so code right after ChangeState still sees the
// previous state.
engine::Routine VexorPumpUpManager::DoChangeState(PumpUpState state) {
    co_await engine::NextFrame();
    currentState = state;
    Pose(kPoseIdle);
    switch (state) {
        case PumpUpState::INGAME_RPUMP:
        case PumpUpState::INGAME_LPUMP:
        case PumpUpState::INGAME_DBLPUMP:
            StartRoutine(Phase(state));
            break;
        case PumpUpState::RESULT:
            StartRoutine(ResultRoutine());
            break;
        case PumpUpState::STAND_BY:
        case PumpUpState::INGAME_READY:
            break;
    }
    Post(DvMessageCenter::VEXORDANCE_GAMESTATE_CHANGED, DvPayload(state));
}

// A single-arm phase lasts about 11.7 seconds: 0.7 of warning, 3 of countdown, 0.5 for the start
// call, 5 of counting and 2.5 of cheering. The double phase cheers for 3.0 and so takes about
// 12.2.
engine::Routine VexorPumpUpManager::Phase(PumpUpState phase) {
    const bool both = phase == PumpUpState::INGAME_DBLPUMP;
    Pose(kPoseIdle);
    SetText(infoText, "BERSIAP!");
    for (engine::UIText* label : {countdownTextRight, countdownTextLeft}) {
        // Comparing the two tests picks the right label in the right phase (true == true) and the
        // left label in the left phase (false == false); the double phase takes both.
        const bool mine = both || (label == countdownTextRight) == (phase == PumpUpState::INGAME_RPUMP);
        if (label && mine) label->SetColor(kRed);
    }
    SetPhaseLabels(phase, "3");
    Post(DvMessageCenter::VEXORPUMPUP_CHANGEUI_STATE,
         DvPayload(std::int32_t{phase == PumpUpState::INGAME_RPUMP   ? 1
                                : phase == PumpUpState::INGAME_LPUMP ? 2
                                                                     : 3}));
    co_await engine::WaitForSeconds(0.7);
    co_await Counter(3);
    SetText(infoText, "MULAI!");
    co_await engine::WaitForSeconds(0.5);
    for (engine::UIText* label : {countdownTextRight, countdownTextLeft}) {
        const bool mine = both || (label == countdownTextRight) == (phase == PumpUpState::INGAME_RPUMP);
        if (label && mine) label->SetColor(engine::Color::White());
    }
    // The countdown left `timer` at 0, which would end PumpLoop on its first check if it ran
    // before Counter sets the new start value.
    timer = 1;
    // The name is what StopRoutine uses below to end the loop.
    StartRoutine(PumpLoop(LiftPose(phase)), "PumpTime");
    // Mutes Counter's tick during the lift count; the closing effect still plays.
    isPumping = true;
    co_await Counter(5);
    isPumping = false;
    StopRoutine("PumpTime");
    Pose(kPoseIdle);
    // The double phase posts no 0, so the arm indicator keeps showing both arms on the way to the
    // result.
    if (!both) Post(DvMessageCenter::VEXORPUMPUP_CHANGEUI_STATE, DvPayload(std::int32_t{0}));
    SetText(infoText, "BAGUS!");
    Pose(kPoseIdle);
    Pose(kPoseCheer);
    if (CheerPlayer) {
        if (both) CheerPlayer->SetClip(Clip(3));
        if (CheerPlayer->clip()) CheerPlayer->Play();
    }
    co_await engine::WaitForSeconds(both ? 3.0 : 2.5);
    ChangeState(phase == PumpUpState::INGAME_RPUMP   ? PumpUpState::INGAME_LPUMP
                : phase == PumpUpState::INGAME_LPUMP ? PumpUpState::INGAME_DBLPUMP
                                                     : PumpUpState::RESULT);
}

// Counter(3) shows 3, 2 and 1 for a second each, then writes 0 to both labels, plays effect 1 and
// returns after about three seconds. A start of 0 or less returns without waiting. `timer` is
// lowered before the wait, so during each second it is one below the number shown.
engine::Routine VexorPumpUpManager::Counter(int start) {
    timer = start;
    if (SFXPlayer) SFXPlayer->SetClip(Clip(0));
    while (true) {
        if (timer <= 0) {
            Pose(kPoseIdle);
            SetText(countdownTextRight, "0");
            SetText(countdownTextLeft, "0");
            PlayEffect(1);
            co_return;
        }
        SetPhaseLabels(currentState, std::to_string(timer));
        timer -= 1;
        if (!isPumping && SFXPlayer && SFXPlayer->clip()) SFXPlayer->Play();
        co_await engine::WaitForSeconds(1.0);
    }
}

// Poses the robot from the accelerometer once a frame. With a squared threshold of 4.0, a reading
// of (0, 1.5, 1.5) gives 4.5 and lifts. `timeSinceLastShake` holds the moment of the last shake in
// real time, not a duration: with an interval of 0.5, a shake at 10.0 keeps the lift until just
// after 10.5, and weaker readings in between change nothing.
engine::Routine VexorPumpUpManager::PumpLoop(int liftPose) {
    SetText(debug1, "READY TO PUMP");
    while (timer > 0) {
        const float sqr = DeviceAcceleration(runtime()).SqrLength();
        const float now = static_cast<float>(runtime().time().realtimeSinceStartup);
        SetText(debug1, std::to_string(sqr));
        if (sqr >= sqrShakeDetectionThreshold) {
            SetText(debug2, "PUMP IT");
            Pose(liftPose);
            timeSinceLastShake = now;
        } else if (now > timeSinceLastShake + MinShakeInterval) {
            SetText(debug2, "PUMP OUT");
            Pose(kPoseIdle);
        }
        co_await engine::NextFrame();
    }
    Pose(kPoseIdle);
}

engine::Routine VexorPumpUpManager::ResultRoutine() {
    StartRoutine(ScoreComputation());
    co_await engine::WaitForSeconds(1.0);
    if (endButton) endButton->SetActive(true);
}

// Works in a fixed order: stars from the points, the daily limit, the best star record, the save,
// then the panel and the send, which both use the score the limit returned.
engine::Routine VexorPumpUpManager::ScoreComputation() {
    co_await engine::NextFrame();
    const int stars = GymStars(pumpCounter, oneStarPointTreshold, twoStarPointTreshold, threeStarPointTreshold);
    GameMaster* master = GameMaster::instance;
    GymOutcome outcome;
    if (master && master->playerData) {
        outcome = ApplyGymWideLimit(*master->playerData, master->selectedCID, kMapIndex, stars, master->expTreshold);
        if (outcome.hasMessage) {
            // The score send below takes the window over at once (its progress, then its answer), so the note
            // follows the score dialog instead, as the dance's does; in maker mode nothing is sent and it shows now.
            resultHasMessage = true;
            savedMessage = outcome.message;
            if (master->dravimoorMode) infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
        }
        // Only a higher star count replaces the record, so a weaker or equal play leaves it alone;
        // the save happens either way.
        if (stars > master->playerData->MapGetGymStar(kMapIndex)) master->playerData->MapSetGymStar(kMapIndex, stars);
        master->SavePlayerData();
    } else {
        // Without player data no limit applies and the result is worked out from the stars alone:
        // three stars give 1500 points and 375 experience. Level and percentage keep the defaults
        // of GymOutcome.
        outcome.score = stars * 500;
        outcome.exp = stars * 125;
    }
    // The panel gets a whole percentage, with halves rounded away from zero: 62.5 becomes 63.
    const int expSlider = static_cast<int>(std::lround(outcome.expPercent));
    if (resultPanel) resultPanel->ShowBossResult(stars, outcome.score, outcome.level, outcome.exp, expSlider);
    // Started on the master, not on this component, so that the routine stop in Leave does not cut
    // the send off.
    if (master) master->StartRoutine(master->SendScoreToServer(kGameId, outcome.score));
}

// Takes integers from 0 to 5; a payload of another type, -1 or 6 is logged and dropped before the
// cast to the enum.
void VexorPumpUpManager::OnGameStateChange(DvSender, const DvPayload& e) {
    const auto* state = e.TryGet<std::int32_t>();
    if (!state || *state < 0 || *state > static_cast<int>(PumpUpState::RESULT)) {
        runtime().log().Warning("pump-up: a state change without a pump-up state is ignored");
        return;
    }
    ChangeState(static_cast<PumpUpState>(*state));
}

void VexorPumpUpManager::OnPause(DvSender, const DvPayload&) {
    if (!leaving_) PauseGym(*this, isPaused);
}

// While paused, 0 resumes, 3 goes to the main menu and other values do nothing, even on the result
// screen. When not paused, any integer leaves for the previous scene, but only in RESULT.
void VexorPumpUpManager::OnGameParamSelect(DvSender, const DvPayload& e) {
    const auto* parameter = e.TryGet<std::int32_t>();
    if (!parameter || leaving_) return;
    if (isPaused) {
        if (*parameter == 0) {
            StartRoutine(ResumeGym(*this, isPaused));
        } else if (*parameter == 3) {
            // This exit bypasses ResumeGym, so the time scale is put back here before the scene
            // change starts.
            runtime().time().timeScale = 1;
            Leave("MainMenu_Scene");
        }
        return;
    }
    if (currentState == PumpUpState::RESULT) {
        GameMaster* master = GameMaster::instance;
        Leave(master ? master->prevSceneName : std::string());
    }
}

// The order matters: `leaving_` first shuts out further input, and the routines are stopped before
// GymChangeScene starts, since otherwise it would be stopped with them.
void VexorPumpUpManager::Leave(const std::string& target) {
    leaving_ = true;
    runtime().StopAllRoutinesOfActiveScene();
    Pose(kPoseIdle);
    StartRoutine(GymChangeScene(*this, target));
}

// Every notification is worth one point, whatever its payload. Points that arrive after
// ScoreComputation has read the counter do not change the stars it worked out.
void VexorPumpUpManager::OnPointScore(DvSender, const DvPayload&) {
    pumpCounter += 1;
}

// A 50 or 51 brings up the waiting note. `resultHasMessage` stays set while the note is open and
// is cleared only by the answer 0, which also hides the window.
void VexorPumpUpManager::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* response = e.TryGet<DvIntPair>();
    if (!response) return;
    if ((response->first == 50 || response->first == 51) && resultHasMessage) {
        infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
    } else if (response->first == 0) {
        infoWindow.HideInfoWindow();
        resultHasMessage = false;
    }
}

void VexorPumpUpManager::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

void VexorPumpUpManager::Pose(int pose) {
    Post(DvMessageCenter::VEXORPOSE_CHANGE_POSE, DvPayload(std::int32_t{pose}));
}

void VexorPumpUpManager::SetText(engine::UIText* label, const std::string& text) {
    if (label) label->SetText(text);
}

// States outside the three lift phases match neither test, so nothing is written for them.
void VexorPumpUpManager::SetPhaseLabels(PumpUpState phase, const std::string& text) {
    if (phase == PumpUpState::INGAME_RPUMP || phase == PumpUpState::INGAME_DBLPUMP) SetText(countdownTextRight, text);
    if (phase == PumpUpState::INGAME_LPUMP || phase == PumpUpState::INGAME_DBLPUMP) SetText(countdownTextLeft, text);
}

// An index past the end gives null, so a short SFXClips list costs a sound, not a bad read;
// callers check the clip before playing.
std::shared_ptr<const engine::AudioClip> VexorPumpUpManager::Clip(std::size_t clip) const {
    return clip < SFXClips.size() ? SFXClips[clip] : nullptr;
}

void VexorPumpUpManager::PlayEffect(std::size_t clip) {
    if (SFXPlayer && Clip(clip)) SFXPlayer->PlayOneShot(Clip(clip));
}

}  // namespace vexor
