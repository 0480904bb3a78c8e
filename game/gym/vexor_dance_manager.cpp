/*
 * Runs a dance game in which the robot shows a dance, the player copies it by shaking the phone,
 * and the shakes become stars. Each state is a DoChangeState routine that does its work over time
 * and then queues the next state, waits for a button message, or ends the game. A round goes
 * through REPLAY, READY2DANCE, DANCE_START and DANCE_END until danceCount rounds are done, then
 * RESULT. Poses and pause changes go out as notifications, while currentState, isPaused and
 * leaving_ decide which incoming messages count.
 */
#include "game/gym/vexor_dance_manager.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/city/result_panel_behaviour.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/gym/gym_rules.h"
#include "game/gym/gym_support.h"
#include "game/gym/info_text_panel.h"
#include "game/gym/pose_model.h"

namespace vexor {

namespace {
constexpr int kPoseIdle = 0;
constexpr int kPoseCheer = 10;
constexpr int kPoseResult = 11;
// The dance index is added to this, so dance 3 is pose 103.
constexpr int kPoseDance = 100;

}  // namespace

void VexorDanceManager::Awake() {
    SetScreenOrientation(runtime(), engine::ScreenOrientation::Portrait);
}

void VexorDanceManager::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnGameStateChange>(this),
                    DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE);
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnGameParamSelect>(this),
                    DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnPoseDone>(this), DvMessageCenter::VEXORPOSE_POSE_DONE);
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnInfoWindowResponse>(this),
                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
    bus.AddObserver(DvHandler::Of<&VexorDanceManager::OnGameDataReady>(this), DvMessageCenter::DATA_GAMEDATA_READY);
}

// Each pair of handler and message added in OnEnable needs its match here, or the center would
// keep calling a disabled manager.
void VexorDanceManager::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnGameStateChange>(this),
                       DvMessageCenter::UIBUTTON_GAMESTATE_CHANGE);
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnGameParamSelect>(this),
                       DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnPoseDone>(this), DvMessageCenter::VEXORPOSE_POSE_DONE);
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnInfoWindowResponse>(this),
                       DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
    bus.RemoveObserver(DvHandler::Of<&VexorDanceManager::OnGameDataReady>(this), DvMessageCenter::DATA_GAMEDATA_READY);
}

void VexorDanceManager::Start() {
    // The background music is silenced for the dance songs; Leave sends 0.5 when the game ends.
    Post(DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, DvPayload(0.0f));
    // Squared once so that DanceLoop can compare squared lengths without a root: a threshold of 2
    // is tested as 4.
    sqrShakeDetectionThreshold = ShakeDetectionThreshold * ShakeDetectionThreshold;
    if (GameMaster* master = GameMaster::instance) {
        EnterGym(*master, kMapIndex);
        PlacePoseModel(*this, master->selectedCID, vexorContainer);
        if (!master->selectedCharImgLarge.empty()) vexorImage = master->GetSprite(master->selectedCharImgLarge, 100);
    }
    StartRoutine(StartSequence());
}

engine::Routine VexorDanceManager::StartSequence() {
    co_await engine::WaitForSeconds(1.0);
    ChangeState(DanceState::STAND_BY);
    co_await engine::WaitForSeconds(1.0);
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

// Starts a separate routine and does not stop the one that calls it. The new state takes hold a
// frame later at the earliest, so the old state still finishes the lines after this call.
void VexorDanceManager::ChangeState(DanceState state) {
    StartRoutine(DoChangeState(state));
}

engine::Routine VexorDanceManager::DoChangeState(DanceState state) {
    co_await engine::NextFrame();
    currentState = state;
    switch (state) {
        case DanceState::STAND_BY:
            // Makes the next REPLAY draw a dance; the flag is cleared there so that a repeated
            // REPLAY shows the same dance again.
            isNewSession = true;
            SetShown(ingameButton, false);
            SetShown(endButton, false);
            SetShown(startButton, true);
            SetTutorial("");
            if (countdownText) countdownText->SetText("");
            currentDanceCount = 0;
            break;
        case DanceState::REPLAY: {
            if (isNewSession) {
                // A visit that has played every dance starts the set again rather than draw from an empty list.
                if (dancePoseIndex.empty()) dancePoseIndex = {0, 1, 2, 3, 4};
                auto* random = runtime().FindService<engine::Random>();
                // Used only when the runtime offers no random service.
                engine::Random fallback;
                engine::Random& draw = random ? *random : fallback;
                selectedIndex = draw.Range(0, static_cast<int>(dancePoseIndex.size()));
                // Drawing without putting back: from {0, 1, 2, 3, 4}, index 2 gives dance 2 and
                // leaves {0, 1, 3, 4}, where index 2 would next give dance 3. The value is read
                // before the erase because the erase shifts the later entries.
                currentDancePoseIndex = dancePoseIndex[static_cast<std::size_t>(selectedIndex)];
                dancePoseIndex.erase(dancePoseIndex.begin() + selectedIndex);
                isNewSession = false;
            }
            if (countdownText) countdownText->SetText("");
            SetShown(startButton, false);
            SetShown(ingameButton, false);
            SetTutorial("IKUTI GERAKAN VEXOR!");
            co_await engine::WaitForSeconds(0.5);
            PlaySong();
            Pose(kPoseDance + currentDancePoseIndex);
            // A 12 second song holds this state for 12.5 seconds; a missing song counts as 0 and
            // leaves only the half second.
            co_await engine::WaitForSeconds(SongLength(currentDancePoseIndex) + 0.5);
            ChangeState(DanceState::READY2DANCE);
            break;
        }
        case DanceState::READY2DANCE:
            if (currentDanceCount == 0)
                SetTutorial("Yuk main Dance Pertama!");
            else if (currentDanceCount == 1)
                SetTutorial("Lanjut main Dance Kedua ya!");
            else if (currentDanceCount == 2)
                SetTutorial("Ayo tetap semangat Dance terakhir!");
            Pose(kPoseIdle);
            // No next state is queued here: the game waits until a UIBUTTON_GAMESTATE_CHANGE
            // message names one.
            SetShown(ingameButton, true);
            break;
        case DanceState::DANCE_START:
            SetShown(ingameButton, false);
            SetTutorial("");
            co_await Countdown();
            SetTutorial("AYO GERAKAN BADAN MU!");
            PlaySong();
            // The timer runs beside DanceLoop and ends it through danceTime. It has to raise that
            // flag before the loop first tests it, or the dance would be over at once.
            StartRoutine(DanceTimer(SongLength(currentDancePoseIndex)));
            co_await DanceLoop();
            ChangeState(DanceState::DANCE_END);
            break;
        case DanceState::DANCE_END:
            Pose(kPoseIdle);
            // Lets the next REPLAY pick another dance.
            isNewSession = true;
            currentDanceCount += 1;
            // With a danceCount of 3, the third dance raises the count to 3 and leads to RESULT,
            // without the cheer and the call for another round.
            if (currentDanceCount >= danceCount) {
                ChangeState(DanceState::RESULT);
                break;
            }
            Pose(kPoseCheer);
            PlayEffect(0);
            SetTutorial("WOW KEREN!");
            co_await engine::WaitForSeconds(2.5);
            SetTutorial("BERSIAPLAH UNTUK GERAKAN SELANJUTNYA");
            co_await engine::WaitForSeconds(2.5);
            Pose(kPoseIdle);
            ChangeState(DanceState::REPLAY);
            break;
        case DanceState::RESULT:
            SetTutorial("KERJA YANG SANGAT BAGUS!");
            PlayEffect(1);
            Pose(kPoseResult);
            co_await StarCount();
            break;
    }
    // Sent when the state's work is finished, not when it begins: for REPLAY that is after the
    // song, for RESULT after StarCount.
    Post(DvMessageCenter::VEXORDANCE_GAMESTATE_CHANGED, DvPayload(state));
}

// Takes 5.5 seconds: 1.5 for the opening word, one each for 3, 2 and 1, then 0.5 for the start
// call and 0.5 for the slide out. The label is emptied only after that last wait, so the words
// stay on it while it leaves.
engine::Routine VexorDanceManager::Countdown() {
    if (countdownText) countdownText->Show("BERSIAP");
    co_await engine::WaitForSeconds(1.5);
    timer = 3;
    if (countdownText) countdownText->SetText(std::to_string(timer));
    co_await engine::WaitForSeconds(1.0);
    while (timer > 1) {
        timer -= 1;
        if (countdownText) countdownText->SetText(std::to_string(timer));
        co_await engine::WaitForSeconds(1.0);
    }
    if (countdownText) countdownText->SetText("MULAI!");
    co_await engine::WaitForSeconds(0.5);
    if (countdownText) countdownText->SlideOut();
    co_await engine::WaitForSeconds(0.5);
    if (countdownText) countdownText->SetText("");
}

engine::Routine VexorDanceManager::DanceTimer(double seconds) {
    danceTime = true;
    // The extra half second matches the one REPLAY adds after its song.
    co_await engine::WaitForSeconds(seconds + 0.5);
    danceTime = false;
}

engine::Routine VexorDanceManager::DanceLoop() {
    shakeCounter = 0;
    while (danceTime) {
        const float now = static_cast<float>(runtime().time().realtimeSinceStartup);
        // Each frame at or above the threshold adds one, so a shake that stays strong for five
        // frames counts five.
        if (DeviceAcceleration(runtime()).SqrLength() >= sqrShakeDetectionThreshold) {
            Pose(kPoseDance + currentDancePoseIndex);
            shakeCounter += 1;
            timeSinceLastShake = now;
        } else if (now > timeSinceLastShake + MinShakeInterval) {
            Pose(kPoseIdle);
        }
        co_await engine::NextFrame();
    }
}

engine::Routine VexorDanceManager::StarCount() {
    const int stars = GymStars(shakeCounter, oneStarPointTreshold, twoStarPointTreshold, threeStarPointTreshold);
    GameMaster* master = GameMaster::instance;
    GymOutcome outcome;
    // With player data the limit rules decide score and experience. Without it each star is worth
    // 500 points and 125 experience, so 3 stars give 1500 and 375.
    if (master && master->playerData) {
        outcome = ApplyRobotGymLimit(*master->playerData, master->selectedCID, stars, master->expTreshold);
    } else {
        outcome.stars = stars;
        outcome.score = stars * 500;
        outcome.exp = stars * 125;
    }
    if (outcome.hasMessage) {
        // The message is kept back here; OnInfoWindowResponse shows it later.
        resultHasMessage = true;
        savedMessage = outcome.message;
    }
    if (resultPanel)
        resultPanel->ShowResult(vexorImage, stars, outcome.score, outcome.level, outcome.exp, outcome.expPercent);
    if (master && master->playerData) {
        // Only a better result replaces the stored one: 1 star after an earlier 2 leaves the 2.
        if (stars > master->playerData->MapGetGymStar(kMapIndex)) master->playerData->MapSetGymStar(kMapIndex, stars);
        master->SavePlayerData();
        master->StartRoutine(master->SendScoreToServer(kGameId, outcome.score));
    }
    co_await engine::NextFrame();
    SetShown(endButton, true);
}

void VexorDanceManager::OnGameStateChange(DvSender, const DvPayload& e) {
    const auto* state = e.TryGet<std::int32_t>();
    // Checked before the cast, so no number outside the enum reaches the switch; this relies on
    // RESULT being the highest state.
    if (!state || *state < 0 || *state > static_cast<int>(DanceState::RESULT)) {
        runtime().log().Warning("dance: a state change without a dance state is ignored");
        return;
    }
    ChangeState(static_cast<DanceState>(*state));
}

void VexorDanceManager::OnPause(DvSender, const DvPayload&) {
    if (leaving_) return;
    isPaused = true;
    // Stopping game time holds the state routines in their waits, so the game continues from the
    // same point. The song is paused separately below.
    runtime().time().timeScale = 0;
    Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{1}));
    if (danceSongPlayer) danceSongPlayer->Pause();
}

engine::Routine VexorDanceManager::Resume() {
    Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{0}));
    // Waits in real time because game time is still stopped. isPaused stays true until the wait is
    // over, so buttons are still read as pause choices.
    co_await engine::WaitForRealSeconds(0.3);
    runtime().time().timeScale = 1;
    isPaused = false;
    if (danceSongPlayer) danceSongPlayer->UnPause();
}

void VexorDanceManager::OnGameParamSelect(DvSender, const DvPayload& e) {
    const auto* parameter = e.TryGet<std::int32_t>();
    if (!parameter || leaving_) return;
    // While paused, 0 resumes, 3 leaves for the main menu and other numbers do nothing. Otherwise
    // a number counts only in RESULT, where any value returns to the previous scene.
    if (isPaused) {
        if (*parameter == 0) {
            StartRoutine(Resume(), "DanceResume");
        } else if (*parameter == 3) {
            // Resume does not run on this path, so time is started again here; the scene change
            // would otherwise begin with it stopped.
            runtime().time().timeScale = 1;
            Leave("MainMenu_Scene");
        }
        return;
    }
    if (currentState == DanceState::RESULT) {
        GameMaster* master = GameMaster::instance;
        Leave(master ? master->prevSceneName : std::string("MainMenu_Scene"));
    }
}

void VexorDanceManager::Leave(const std::string& target) {
    // Set first, so that later pause and button messages are ignored and cannot start a second
    // scene change.
    leaving_ = true;
    // The running states stop before the scene change starts; in the other order this call could
    // end the new routine too.
    runtime().StopAllRoutinesOfActiveScene();
    if (danceSongPlayer) danceSongPlayer->Stop();
    Post(DvMessageCenter::SETTING_BGM_VALUECHANGE_TO, DvPayload(0.5f));
    StartRoutine(GymChangeScene(*this, target));
}

void VexorDanceManager::OnPoseDone(DvSender, const DvPayload&) {
    // Only the demonstration returns to idle by itself; during the player's dance DanceLoop
    // chooses the pose.
    if (currentState == DanceState::REPLAY) Pose(kPoseIdle);
}

void VexorDanceManager::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* response = e.TryGet<DvIntPair>();
    if (!response) return;
    // Responses 50 and 51 open the kept message, if there is one. Response 0 closes the window and
    // drops the message, so it is not shown again.
    if ((response->first == 50 || response->first == 51) && resultHasMessage) {
        infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
    } else if (response->first == 0) {
        infoWindow.HideInfoWindow();
        resultHasMessage = false;
    }
}

void VexorDanceManager::OnGameDataReady(DvSender, const DvPayload&) {}

void VexorDanceManager::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

void VexorDanceManager::Pose(int pose) {
    // The model placed in Start is not kept; poses reach it by message.
    Post(DvMessageCenter::VEXORPOSE_CHANGE_POSE, DvPayload(std::int32_t{pose}));
}

void VexorDanceManager::SetTutorial(const std::string& text) {
    if (tutorialText) tutorialText->SetText(text);
}

void VexorDanceManager::SetShown(engine::GameObject* group, bool shown) {
    if (group) group->SetActive(shown);
}

double VexorDanceManager::SongLength(int dance) const {
    // A negative dance becomes a very large index and fails the range check like any other missing
    // song.
    const auto index = static_cast<std::size_t>(dance);
    if (index < danceSongs.size() && danceSongs[index]) return danceSongs[index]->length();
    runtime().log().Error("content error: the dance has no song " + std::to_string(dance));
    return 0;
}

void VexorDanceManager::PlaySong() {
    const auto index = static_cast<std::size_t>(currentDancePoseIndex);
    // Silent when the song is missing, since SongLength logs that for the same dance.
    if (!danceSongPlayer || index >= danceSongs.size() || !danceSongs[index]) return;
    danceSongPlayer->SetClip(danceSongs[index]);
    danceSongPlayer->Play();
}

void VexorDanceManager::PlayEffect(std::size_t clip) {
    if (SFXPlayer && clip < SFXClips.size() && SFXClips[clip]) SFXPlayer->PlayOneShot(SFXClips[clip]);
}

}  // namespace vexor
