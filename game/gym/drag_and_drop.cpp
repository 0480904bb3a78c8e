/*
 * Runs a timed puzzle round as a state machine. ChangeState starts a routine that sets the state a
 * frame later, does its entry work and posts the change. StandBy draws a layout, GameStart counts
 * down and starts the play clock, and play then alternates between DRAGGING and RUNNING_ACCEL
 * until the clock or the end piece asks for GAME_END, after which Result scores it. The drag
 * methods share puzzleNodeList, which holds the piece on each node or -1 for a free one, and
 * timerCount carries the time left from the clock to the scoring.
 */
#include "game/gym/drag_and_drop.h"

#include <cstdio>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/ui/ui_text.h"
#include "game/city/result_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/gym/gym_rules.h"
#include "game/gym/gym_support.h"
#include "game/gym/info_text_panel.h"
#include "game/gym/picese_script.h"
#include "game/gym/puzzle_behaviour.h"
#include "game/gym/puzzle_pointer.h"

namespace vexor {

namespace {
/// "mm:ss" of whole seconds.
std::string Clock(float seconds) {
    // Drops the fraction and shows nothing below zero: 75.9 gives "01:15" and -1 gives "00:00".
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}
}  // namespace

int DragAndDrop_::Stars(float timeLeft, int gameTime) {
    // A game length of 0 or less cannot be divided by, so here any time left counts as full marks.
    if (gameTime <= 0) return timeLeft > 0 ? 3 : 0;
    // In double: 42 of 60 seconds is exactly the 0.7 it is compared with.
    const double r = static_cast<double>(timeLeft) / gameTime;
    // The bounds are exclusive: of 60 seconds, 43 left gives 3 stars but 42 gives 2, and 25 gives
    // 2 but 24 gives 1.
    return r > 0.7 ? 3 : r > 0.4 ? 2 : r > 0 ? 1 : 0;
}

void DragAndDrop_::Awake() {
    SetScreenOrientation(runtime(), engine::ScreenOrientation::Portrait);
    // Only z is read later: PieceReset puts tray pieces at depth -2, while DragLoop carries a held
    // piece at depth 0.
    tempPieceInitialPos = {0, 0, -2};
}

void DragAndDrop_::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&DragAndDrop_::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.AddObserver(DvHandler::Of<&DragAndDrop_::OnGameParamSelect>(this), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.AddObserver(DvHandler::Of<&DragAndDrop_::OnPieceUsed>(this), DvMessageCenter::VEXORCHAIN_PIECE_ISUSED);
    bus.AddObserver(DvHandler::Of<&DragAndDrop_::OnReachEnd>(this), DvMessageCenter::VEXORCHAIN_GAMESTATE_REACHEND);
    bus.AddObserver(DvHandler::Of<&DragAndDrop_::OnInfoWindowResponse>(this),
                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void DragAndDrop_::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&DragAndDrop_::OnPause>(this), DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    bus.RemoveObserver(DvHandler::Of<&DragAndDrop_::OnGameParamSelect>(this),
                       DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    bus.RemoveObserver(DvHandler::Of<&DragAndDrop_::OnPieceUsed>(this), DvMessageCenter::VEXORCHAIN_PIECE_ISUSED);
    bus.RemoveObserver(DvHandler::Of<&DragAndDrop_::OnReachEnd>(this), DvMessageCenter::VEXORCHAIN_GAMESTATE_REACHEND);
    bus.RemoveObserver(DvHandler::Of<&DragAndDrop_::OnInfoWindowResponse>(this),
                       DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void DragAndDrop_::Start() {
    if (GameMaster* master = GameMaster::instance) EnterGym(*master, kMapIndex);
    ChangeState(CRState::STAND_BY);
}

// Returns before the state has changed, and a second call in the same frame starts a second
// change. Callers that may compete, such as the clock and the end piece, therefore test and set
// ending_ first.
void DragAndDrop_::ChangeState(CRState state) {
    StartRoutine(DoChangeState(state));
}

engine::Routine DragAndDrop_::DoChangeState(CRState state) {
    co_await engine::NextFrame();
    currentState = state;
    switch (state) {
        case CRState::STAND_BY:
            StartRoutine(StandBy());
            break;
        case CRState::GAME_START:
            StartRoutine(GameStart());
            break;
        case CRState::DRAGGING:
            // Entering DRAGGING from RUNNING_ACCEL also passes here, so a reset returns the pieces
            // to the tray and frees every node. The play clock is not touched and keeps running.
            PieceReset();
            canMovePiece = true;
            oilSortinOrder = 0;
            Show(startButton, false);
            Show(resetButton, false);
            // The previous loop has to stop before a new one starts, or two loops would take
            // events from the same pointer and both move selectedPiece.
            StopRoutine(dragLoop_);
            selectedPiece = nullptr;
            if (pointer) pointer->Clear();
            dragLoop_ = StartRoutine(DragLoop());
            break;
        case CRState::RUNNING_ACCEL:
            canMovePiece = false;
            Show(startButton, false);
            Show(resetButton, true);
            break;
        case CRState::GAME_END:
            StartRoutine(GameEnd());
            break;
        case CRState::RESULT:
            StartRoutine(Result());
            break;
    }
    // Posted after currentState is set, so an observer that reads it sees the new state. Routines
    // started above may still be under way.
    Post(DvMessageCenter::VEXORCHAIN_GAMESTATE_CHANGED, DvPayload(state));
}

engine::Routine DragAndDrop_::StandBy() {
    co_await engine::NextFrame();
    Show(resetButton, false);
    Show(startButton, false);
    Show(backToMainMenuButton, false);
    // Without a layout the round ends here: no further state is asked for, so it stays in
    // STAND_BY.
    if (puzzleType.empty()) {
        runtime().log().Error("chain reaction: the scene has no puzzle layout to play");
        co_return;
    }
    auto* random = runtime().FindService<engine::Random>();
    engine::Random fallback(0);
    engine::Random& draw = random ? *random : fallback;
    // The drawn number is used directly as an index, so this relies on Range leaving out its upper
    // bound: with three layouts it must answer 0, 1 or 2.
    currentPuzzle = puzzleType[static_cast<std::size_t>(draw.Range(0, static_cast<int>(puzzleType.size())))];
    currentPuzzle->gameObject().SetActive(true);
    // Needs currentPuzzle set, since the number of its pieces decides which slots show. The tray
    // is thus filled before the countdown begins.
    PieceReset();
    ChangeState(CRState::GAME_START);
}

// Takes about 8.4 s of game time before play: 2 + 1.2 + 1, three counted seconds, then 1 + 0.2.
engine::Routine DragAndDrop_::GameStart() {
    co_await engine::WaitForSeconds(2.0);
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    co_await engine::WaitForSeconds(1.2);
    if (infoTextPanel) infoTextPanel->Show("BERSIAP!");
    co_await engine::WaitForSeconds(1.0);
    // Awaited, so the count ends before the next text. inGame is still false, which sends the
    // digits to infoText, and the state is GAME_START, so reaching zero does not end the round.
    co_await Clock(3);
    if (infoText) infoText->SetText("MULAI!");
    co_await engine::WaitForSeconds(1.0);
    if (infoTextPanel) infoTextPanel->SlideOut();
    co_await engine::WaitForSeconds(0.2);
    // Set before the play clock starts, because Clock picks its text field by this flag.
    inGame = true;
    // Started under a name so that GameEnd can stop it, and not awaited, so play goes on beside
    // it.
    StartRoutine(Clock(gameTime), "GAME_TIMER");
    ChangeState(CRState::DRAGGING);
}

// Serves both the countdown and the play clock. Both write timerCount, so they must run one after
// the other.
engine::Routine DragAndDrop_::Clock(int length) {
    timerCount = static_cast<float>(length);
    if (SFXPlayer) SFXPlayer->SetClip(SFXClips.size() > 0 ? SFXClips[0] : nullptr);
    while (timerCount > 0) {
        if (SFXPlayer && SFXPlayer->clip()) SFXPlayer->Play();
        if (inGame) {
            if (timerUI) timerUI->SetText(vexor::Clock(timerCount));
        } else if (infoText) {
            infoText->SetText(std::to_string(static_cast<int>(timerCount)));
        }
        // The count drops before the wait, so for the rest of a second timerCount is one below the
        // text. While "00:43" shows it is 42, which Stars rates as 2 of 60 seconds.
        timerCount -= 1;
        co_await engine::WaitForSeconds(1.0);
    }
    // Only a clock that runs out during play ends the round. If the end piece asked first, ending_
    // is already set and no second GAME_END is started.
    if ((currentState == CRState::DRAGGING || currentState == CRState::RUNNING_ACCEL) && !ending_) {
        ending_ = true;
        ChangeState(CRState::GAME_END);
    }
    if (inGame && timerUI) timerUI->SetText("00:00");
    PlayEffect(1);
}

// Rebuilds the board from nothing: every node free, piece i over slot i, surplus slots hidden.
// With five pieces and seven slots, slots 0 to 4 are filled and 5 and 6 switched off. Pieces
// beyond the number of slots are not placed.
void DragAndDrop_::PieceReset() {
    puzzleNodeList.clear();
    for (engine::GameObject* node : puzzleNodes)
        if (node) puzzleNodeList[node->name()] = -1;
    piecesLeft = currentPuzzle ? static_cast<int>(currentPuzzle->puzzlePiece.size()) : 0;
    for (std::size_t i = 0; i < puzzleContainerBox.size(); ++i) {
        engine::GameObject* slot = puzzleContainerBox[i];
        if (!slot) continue;
        // With no layout piecesLeft is 0, so every slot leaves the loop here and currentPuzzle is
        // not dereferenced below.
        if (static_cast<int>(i) >= piecesLeft) {
            slot->SetActive(false);
            continue;
        }
        slot->SetActive(true);
        piceseScript* piece = currentPuzzle->puzzlePiece[i];
        const engine::Vec3 at = slot->transform().position();
        piece->transform().SetPosition({at.x, at.y, tempPieceInitialPos.z});
        piece->gameObject().SetName(std::to_string(i));
        piece->ResetPiece();
    }
}

engine::Routine DragAndDrop_::DragLoop() {
    while (canMovePiece) {
        PuzzlePointer::Event event;
        // Takes all waiting events before moving the piece, so a press and release within one
        // frame both count. A release with nothing held is dropped, as PointerUp needs a selected
        // piece.
        while (pointer && canMovePiece && pointer->Take(event)) {
            if (event.change == PuzzlePointer::Change::Down)
                PointerDown(event.world);
            else if (selectedPiece)
                PointerUp();
        }
        if (selectedPiece && pointer) {
            const engine::Vec3 at = pointer->world();
            selectedPiece->transform().SetPosition({at.x, at.y, 0});
        }
        co_await engine::NextFrame();
    }
}

void DragAndDrop_::PointerDown(engine::Vec3 world) {
    const auto* physics = runtime().FindService<engine::PhysicsWorld2D>();
    engine::Collider2D* hit = physics ? physics->OverlapPoint({world.x, world.y}, puzzleLayer) : nullptr;
    // Something other than a piece may lie under the finger; then nothing is selected and the
    // matching release is ignored.
    if (!hit || !hit->gameObject().CompareTag(piceseScript::kPieceTag)) return;
    auto* piece = hit->gameObject().GetComponentInParent<piceseScript>();
    if (!piece) return;
    selectedPiece = piece;
    // Lifting a piece frees its node at once, so it can be dropped back there or the node given to
    // another piece.
    if (!piece->nodeID.empty()) puzzleNodeList[piece->nodeID] = -1;
    // Each pick-up gets an index one higher than the last, starting from 0 when DRAGGING is
    // entered.
    piece->SetSortingIndex(oilSortinOrder);
    oilSortinOrder += 1;
}

void DragAndDrop_::PointerUp() {
    piceseScript* piece = selectedPiece;
    // Cleared first so DragLoop stops moving the piece to the pointer once it is placed.
    selectedPiece = nullptr;
    const auto node = piece->nodeID.empty() ? puzzleNodeList.end() : puzzleNodeList.find(piece->nodeID);
    // The drop counts only on a listed node that is free. If piece 2 is released over a node
    // holding piece 0, the value is 0 rather than -1, so piece 2 goes back and its previous node,
    // if it has one, is marked 2 again.
    if (node != puzzleNodeList.end() && node->second == -1) {
        node->second = piece->pieceID;
        piece->PlaceOnNode();
        return;
    }
    piece->PlaceOnPrev();
    if (!piece->prevNodeID.empty()) puzzleNodeList[piece->prevNodeID] = piece->pieceID;
}

// The payload is the index of the tray slot to hide. In a five-piece layout the fifth notification
// brings piecesLeft to 0 and shows the start button; PieceReset restores the count.
void DragAndDrop_::OnPieceUsed(DvSender, const DvPayload& e) {
    const auto* id = e.TryGet<std::int32_t>();
    if (!id) return;
    if (*id >= 0 && static_cast<std::size_t>(*id) < puzzleContainerBox.size() && puzzleContainerBox[*id])
        puzzleContainerBox[*id]->SetActive(false);
    piecesLeft -= 1;
    if (piecesLeft <= 0) Show(startButton, true);
}

void DragAndDrop_::OnReachEnd(DvSender, const DvPayload&) {
    // The clock may have ended the round already, or the scene may be closing; in both cases the
    // arrival no longer counts.
    if (ending_ || leaving_) return;
    ending_ = true;
    ChangeState(CRState::GAME_END);
}

engine::Routine DragAndDrop_::GameEnd() {
    // Lets DragLoop finish at its next check, which also covers time running out in the middle of
    // a drag.
    canMovePiece = false;
    // Freezes timerCount, which chooses the text below and later gives the stars.
    StopRoutine("GAME_TIMER");
    Show(resetButton, false);
    PlayEffect(1);
    if (infoTextPanel) infoTextPanel->Show(timerCount > 0 ? "SUCCESS!" : "TIME UP!");
    co_await engine::WaitForSeconds(2.0);
    if (infoTextPanel) infoTextPanel->SlideOut();
    co_await engine::WaitForSeconds(0.2);
    ChangeState(CRState::RESULT);
}

engine::Routine DragAndDrop_::Result() {
    // Awaited so that the way back to the menu appears only after the outcome is worked out, saved
    // and posted.
    co_await ScoreComputation();
    Show(backToMainMenuButton, true);
}

engine::Routine DragAndDrop_::ScoreComputation() {
    co_await engine::NextFrame();
    const int stars = Stars(timerCount, gameTime);
    GameMaster* master = GameMaster::instance;
    GymOutcome outcome;
    auto result = std::make_shared<ResultData>();
    if (master && master->playerData) {
        // Changes experience, level and plays in memory only; the save below stores them together
        // with the stars.
        outcome = ApplyRobotGymLimit(*master->playerData, master->selectedCID, stars, master->expTreshold);
        resultHasMessage = outcome.hasMessage;
        savedMessage = outcome.message;
        // Keeps the best result: a play with 2 stars does not replace a stored 3.
        if (stars > master->playerData->MapGetGymStar(kMapIndex)) master->playerData->MapSetGymStar(kMapIndex, stars);
        master->SavePlayerData();
        if (!master->selectedCharImgLarge.empty())
            result->vexorImage = master->GetSprite(master->selectedCharImgLarge, 100);
    } else {
        // With no progress to read, the plain values stand: 2 stars show score 1000 and experience
        // 250, at level 0.
        outcome.score = stars * 500;
        outcome.exp = stars * 125;
    }
    result->starCount = stars;
    result->scoreNum = outcome.score;
    result->levelNum = outcome.level;
    result->expNum = outcome.exp;
    result->expSlider = outcome.expPercent;
    // The record is moved away here, so every field must be filled before this line.
    Post(DvMessageCenter::RESULTWINDOW_RESULT_DATA, DvPayload::Record(std::move(result)));
    // A locked robot keeps its score but has experience 0, so nothing is sent for it; the same
    // goes for a play without stars.
    const bool sends = master && outcome.exp != 0 && outcome.score != 0;
    if (sends) master->StartRoutine(master->SendScoreToServer(kGameId, outcome.score));
    // Without a score send there is no score dialog to follow, so the note shows at once.
    if (resultHasMessage && (!sends || master->dravimoorMode))
        infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
}

void DragAndDrop_::OnPause(DvSender, const DvPayload&) {
    if (!leaving_) PauseGym(*this, isPaused);
}

void DragAndDrop_::OnGameParamSelect(DvSender, const DvPayload& e) {
    const auto* parameter = e.TryGet<std::int32_t>();
    if (!parameter || leaving_) return;
    // While paused, the parameter is a choice in the pause window: 0 resumes, 3 leaves, others do
    // nothing. The return keeps these presses away from the state switch below.
    if (isPaused) {
        if (*parameter == 0) {
            StartRoutine(ResumeGym(*this, isPaused));
        } else if (*parameter == 3) {
            // GymChangeScene waits in game time, so with the time scale left at 0 its wait would
            // not end.
            runtime().time().timeScale = 1;
            Leave("MainMenu_Scene");
        }
        return;
    }
    // Outside a pause the parameter's value is not looked at: the current state alone decides what
    // the press means.
    switch (currentState) {
        case CRState::DRAGGING:
            ChangeState(CRState::RUNNING_ACCEL);
            break;
        case CRState::RUNNING_ACCEL:
            ChangeState(CRState::DRAGGING);
            break;
        case CRState::RESULT: {
            GameMaster* master = GameMaster::instance;
            // Without a game master the target is empty, which GymChangeScene turns into the main
            // menu.
            Leave(master ? master->prevSceneName : std::string());
            break;
        }
        default:
            break;
    }
}

void DragAndDrop_::Leave(const std::string& target) {
    // Set first so that pause, button and end-piece notifications arriving during the closing wait
    // are ignored.
    leaving_ = true;
    // Must come before the scene change is started, or that routine would be stopped along with
    // the others.
    runtime().StopAllRoutinesOfActiveScene();
    StartRoutine(GymChangeScene(*this, target));
}

void DragAndDrop_::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* response = e.TryGet<DvIntPair>();
    if (!response) return;
    // Responses 50 and 51 bring up the note that ScoreComputation held back; response 0 closes it
    // and clears the flag, so it is not shown again.
    if ((response->first == 50 || response->first == 51) && resultHasMessage) {
        infoWindow.ShowInfoWindow(0, 0, savedMessage, "OK", true);
    } else if (response->first == 0) {
        infoWindow.HideInfoWindow();
        resultHasMessage = false;
    }
}

void DragAndDrop_::Show(engine::GameObject* group, bool shown) {
    if (group) group->SetActive(shown);
}

void DragAndDrop_::PlayEffect(std::size_t clip) {
    if (SFXPlayer && clip < SFXClips.size() && SFXClips[clip]) SFXPlayer->PlayOneShot(SFXClips[clip]);
}

void DragAndDrop_::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

}  // namespace vexor
