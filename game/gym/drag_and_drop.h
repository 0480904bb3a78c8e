#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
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
class PuzzleBehaviour;
class PuzzlePointer;
class piceseScript;

enum class CRState : std::int32_t {
    STAND_BY = 0,
    GAME_START = 1,
    DRAGGING = 2,
    RUNNING_ACCEL = 3,
    GAME_END = 4,
    RESULT = 5
};

/// The chain-reaction gym of the third city map, in portrait: the player drags the layout's pieces from the tray
/// onto free board nodes, presses start, and tilts the phone to run the charge from the start piece to the end
/// piece before the clock (`gameTime` seconds, routine "GAME_TIMER") runs out. The time left gives the stars; the
/// per-robot gym limit decides what counts (game id 19, sent only when score and experience are both counted).
/// The result goes to the star window through RESULTWINDOW_RESULT_DATA.
class DragAndDrop_ : public engine::Component {
public:
    static constexpr int kGameId = 19;
    static constexpr int kMapIndex = 2;

    // Configured.
    std::vector<PuzzleBehaviour*> puzzleType;
    std::vector<engine::GameObject*> puzzleContainerBox;
    std::vector<engine::GameObject*> puzzleNodes;
    engine::LayerMask puzzleLayer = 0;
    int gameTime = 60;
    InfoTextPanel* infoTextPanel = nullptr;
    engine::UIText* infoText = nullptr;
    engine::UIText* timerUI = nullptr;
    engine::GameObject* startButton = nullptr;
    engine::GameObject* resetButton = nullptr;
    engine::GameObject* backToMainMenuButton = nullptr;
    engine::AudioSource* SFXPlayer = nullptr;
    std::vector<std::shared_ptr<const engine::AudioClip>> SFXClips;
    /// Where the pointer's presses come from (the screen-wide touch surface).
    PuzzlePointer* pointer = nullptr;

    // Run time.
    CRState currentState = CRState::STAND_BY;
    std::map<std::string, int> puzzleNodeList;
    float timerCount = 60;
    bool isPaused = false;
    piceseScript* selectedPiece = nullptr;
    int oilSortinOrder = 1;
    int piecesLeft = 0;
    bool inGame = false;
    bool canMovePiece = false;
    engine::Vec3 tempPieceInitialPos;
    PuzzleBehaviour* currentPuzzle = nullptr;
    bool resultHasMessage = false;
    std::string savedMessage;
    InformationWindowClient infoWindow{this};

    void ChangeState(CRState state);

    /// The stars of a play that ended with `timeLeft` of `gameTime` seconds: 3 above 70 %, 2 above 40 %, 1 above
    /// nothing, else 0.
    static int Stars(float timeLeft, int gameTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnPause(DvSender sender, const DvPayload& e);
    void OnGameParamSelect(DvSender sender, const DvPayload& e);
    void OnPieceUsed(DvSender sender, const DvPayload& e);
    void OnReachEnd(DvSender sender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);

    engine::Routine DoChangeState(CRState state);
    engine::Routine StandBy();
    engine::Routine GameStart();
    engine::Routine GameEnd();
    engine::Routine Result();
    engine::Routine ScoreComputation();
    engine::Routine DragLoop();
    engine::Routine Clock(int length);

    void PieceReset();
    void PointerDown(engine::Vec3 world);
    void PointerUp();
    void Show(engine::GameObject* group, bool shown);
    void PlayEffect(std::size_t clip);
    void Post(const DvName& name, const DvPayload& e = {});
    void Leave(const std::string& target);

    engine::RoutineHandle dragLoop_;
    /// Set once the play's end is asked for: the end piece and the clock's end may both ask in the same frame.
    bool ending_ = false;
    bool leaving_ = false;
};

}  // namespace vexor
