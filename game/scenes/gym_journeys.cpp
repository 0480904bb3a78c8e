/*
 * Plays the pump-up, chain reaction and dance gyms the way a player would, with scripted
 * accelerometer readings and finger events, and checks what the play changed. Each play function
 * reads the progress first, acts while waiting for texts and buttons on the screen, reads the
 * progress again, compares the two, then answers the dialogs and leaves by the end button. The
 * scripted phone is a local object registered with the accelerometer service, so it has to be
 * cleared before the function returns. For the chain reaction, the tilts come from a search over
 * the puzzle's own data. Failed expectations and waits are reported through the runner.
 */
#include "game/scenes/gym_journeys.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/accelerometer.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_query.h"
#include "game/core/game_master.h"
#include "game/gym/chain_puzzle_set.h"
#include "game/gym/drag_and_drop.h"
#include "game/gym/gym_rules.h"
#include "game/gym/puzzle_pointer.h"
#include "game/gym/vexor_dance_manager.h"
#include "game/gym/vexor_pump_up_manager.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

namespace {
/// The demo songs' beat: two a second; each beat gets a tenth of a second of shaking at 2.6 g.
constexpr int kBeats = 12;
constexpr double kBeatSeconds = 0.5;
constexpr double kShakeSeconds = 0.1;
constexpr engine::Vec3 kShake{0.0f, 2.6f, -0.4f};
/// The countdown before the player's dance, and a frame to spare.
constexpr double kCountdownSeconds = 5.5 + 0.05;

// A copy of the numbers at one moment, so a later play cannot change the values taken before it.
// The stars belong to the map, the other fields to the selected robot.
struct RobotProgress {
    bool unlocked = false;
    int gymEnergy = 0, lv = 0, exp = 0, gymStar = 0;
};

// Without a game master or player data the result is all defaults, which reads as a locked robot
// with nothing.
RobotProgress Progress(int mapIndex = VexorDanceManager::kMapIndex) {
    RobotProgress p;
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return p;
    const PlayerData& data = *master->playerData;
    // A robot with no entry also reads as locked with zeros. The check comes first because the
    // result of Find is dereferenced straight away. The map's stars below are read either way.
    if (data.kivetsDatas.Contains(master->selectedCID)) {
        p.unlocked = data.kivetsDatas.Find(master->selectedCID)->unlocked;
        p.gymEnergy = data.VexorGetGymEnergy(master->selectedCID);
        p.lv = data.VexorGetLV(master->selectedCID);
        p.exp = data.VexorGetExp(master->selectedCID);
    }
    p.gymStar = data.MapGetGymStar(mapIndex);
    return p;
}
// Formats one value for the journey's notes, such as "level 3 -> 4".
std::string Change(const char* what, int before, int after) {
    return std::string(what) + " " + std::to_string(before) + " -> " + std::to_string(after);
}

/// Answers the score dialog when the game sends the score, then the note that follows it, if any.
void AnswerScoreAndNote(JourneyRunner& runner, bool sent, std::optional<std::string_view> note) {
    // The order follows the game's: the score dialog comes before the note. When no score is sent
    // the first wait is skipped, otherwise it would run out its 30 seconds. The note is recognised
    // by its first 60 characters, or by the whole text if it is shorter.
    if (sent && runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 30)) runner.AnswerWindow(0);
    if (note && runner.WaitForWindow(note->substr(0, 60), 10)) runner.AnswerWindow(0);
}

/// The end button, back to `scene`: the main menu, or the city the gym was entered from.
void LeaveFor(JourneyRunner& runner, std::string_view scene = "MainMenu_Scene") {
    // For the main menu, the scene's name is not enough: the journey also waits for the Play
    // button, so that the next step finds the menu usable.
    runner.PressWhenReady("Canvas/EndGroup/End");
    runner.WaitForScene(scene, 120);
    if (scene == "MainMenu_Scene") runner.WaitForShown("Canvas/MainPanel/Play");
}
}  // namespace

void PrepareLaterMapsSave(JourneyRunner& runner) {
    GameMaster* master = GameMaster::instance;
    if (!runner.Expect(master && master->playerData, "the game's progress to prepare the save from")) return;
    runner.Tell("uses a prepared save: the second and third city maps open, as after winning their cities");
    // Map indices count from zero, so 1 and 2 are the second and third maps. Both are set before
    // the single save.
    master->playerData->MapSetUnlocked(1, true);
    master->playerData->MapSetUnlocked(2, true);
    master->SavePlayerData();
}

// Plays the three arm phases and returns the gym's plays before and after, and whether a note was
// expected. Without an accelerometer the result keeps its default values.
PumpUpPlay PlayPumpUpGym(engine::Runtime& runtime, JourneyRunner& runner) {
    PumpUpPlay play;
    auto* accelerometer = runtime.FindService<engine::Accelerometer>();
    if (!runner.Expect(accelerometer != nullptr, "the runtime to have an accelerometer")) return play;
    // Nothing returns between SetSource and ClearSource at the end; an early return added there
    // would leave the service pointing at a destroyed object.
    engine::ScriptedAcceleration phone(runtime.time());
    accelerometer->SetSource(&phone);
    const int map = VexorPumpUpManager::kMapIndex;
    const RobotProgress before = Progress(map);
    // The pump-up opens the gym's three plays of the day on its first visit.
    const bool opened = GameMaster::instance->playerData->MapGetGymUnlocked(map);
    // On a first visit the stored number is not yet the one play starts from, so 3 is taken: a
    // counted play is then expected to leave 2.
    play.gymPlaysBefore = opened ? GameMaster::instance->playerData->MapGetGymEnergy(map) : 3;

    for (const char* phase : {"right arm", "left arm", "both arms"}) {
        if (!runner.WaitForText("MULAI!", 30)) break;
        runner.Tell(std::string("lifts the phone in short strokes with the ") + phase + " for five seconds");
        // Drops what is left of the previous arm's script, so that old strokes do not run into
        // this phase. The new one is half a second of rest, then 10 strokes of 0.3 + 0.2 seconds,
        // five seconds in all.
        phone.Clear();
        phone.Then(engine::Accelerometer::kResting, 0.5);
        phone.Shake(10, kShake, 0.3, 0.2);
        // Waiting for the end of the phase keeps the next round from matching a start text that is
        // still on the screen.
        runner.WaitForText("BAGUS!", 10);
    }
    runner.WaitForShown("Canvas/EndGroup/End", 30);
    runner.WaitForText("Excelent", 5);
    const RobotProgress after = Progress(map);
    play.gymPlaysAfter = GameMaster::instance->playerData->MapGetGymEnergy(map);
    runner.Expect(after.gymStar == 3, "three stars kept as the pump-up gym's best");
    runner.Note("pump-up: " + Change("gym plays", play.gymPlaysBefore, play.gymPlaysAfter) + ", " +
                Change("level", before.lv, after.lv) + ", " + Change("experience", before.exp, after.exp));
    std::optional<std::string_view> note;
    // The cases are tested in this order, so a locked robot at a spent gym gets the locked note.
    // Plays are counted for the gym here, not for the robot as in the other two gyms.
    if (!before.unlocked) {
        note = kGymLockedMessage;
        runner.Expect(play.gymPlaysAfter == play.gymPlaysBefore, "a robot not unlocked to use none of the gym's plays");
    } else if (play.gymPlaysBefore <= 0) {
        note = kGymWideSpentMessage;
        runner.Expect(after.lv == before.lv && after.exp == before.exp, "a spent gym to give no experience");
    } else {
        runner.Expect(play.gymPlaysAfter == play.gymPlaysBefore - 1, "the pump-up to use one of the gym's plays");
        // Either rise is enough: going from level 2 with 90 experience to level 3 with 10 passes,
        // though the experience number fell.
        runner.Expect(after.lv > before.lv || after.exp > before.exp, "the pump-up to give the robot experience");
    }
    play.noted = note.has_value();
    // The pump-up sends its score whatever counted.
    AnswerScoreAndNote(runner, true, note);
    LeaveFor(runner);
    accelerometer->ClearSource(&phone);
    return play;
}

namespace {
/// A cable end the charge passes: where it lies and the sides it opens.
struct CableSpot {
    engine::Vec2 position;
    CableSides sides;
};

// Picks the side by the longer axis: (-1, 0) asks for the left side, (0, 1) for the upper one.
// Equal lengths count as vertical, and a zero vector as down.
bool Opens(const CableSides& sides, engine::Vec2 towards) {
    if (std::abs(towards.x) > std::abs(towards.y)) return towards.x > 0 ? sides.right : sides.left;
    return towards.y > 0 ? sides.up : sides.down;
}

/// Extends `steps` from `at` to the end (the last spot) over spots not yet taken, each within a node's reach and
/// opening towards the one before; false when no such way is left.
bool FindFlow(const std::vector<CableSpot>& spots, engine::Vec2 at, std::vector<bool>& taken,
              std::vector<engine::Vec2>& steps) {
    // A depth-first search that backs out of dead ends. It stops at the first way found, which
    // need not pass over every spot.
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // Points from the candidate back to the charge, so Opens is asked about the side the
        // charge would enter by. From (0, 0) to a spot at (1, 0) this is (-1, 0): length 1 is
        // within reach and the spot must open to the left. A diagonal neighbour at distance 1.41
        // is out of reach.
        const engine::Vec2 back = at - spots[i].position;
        if (taken[i] || back.Length() > 1.05f || !Opens(spots[i].sides, back)) continue;
        taken[i] = true;
        steps.push_back(spots[i].position - at);
        // The end is known by being last in the list, and reaching it finishes without searching
        // further. On success the steps and marks are left as they are.
        if (i + 1 == spots.size() || FindFlow(spots, spots[i].position, taken, steps)) return true;
        // This spot led nowhere: its step and its mark are both undone, so another way may still
        // use it.
        steps.pop_back();
        taken[i] = false;
    }
    return false;
}

/// The steps of the charge from the start to the end over the pieces on their solution nodes; none when the
/// layout has no such way.
std::vector<engine::Vec2> FlowSteps(const ChainPuzzleSet& set, const ChainPuzzleSet::Puzzle& puzzle) {
    // Pieces are placed where the solution puts them, not where they lie on the board, so the
    // answer is the same before and after the dragging. A piece whose solution names no node adds
    // no spot.
    std::vector<CableSpot> spots;
    for (const auto& piece : puzzle.pieces)
        for (const auto& node : set.nodes)
            if (node.id == piece.solution) spots.push_back({node.position, piece.sides});
    // The end must be added last, because FindFlow recognises it by its index.
    spots.push_back({puzzle.end.position, puzzle.end.sides});
    std::vector<bool> taken(spots.size(), false);
    std::vector<engine::Vec2> steps;
    if (!FindFlow(spots, puzzle.start.position, taken, steps)) steps.clear();
    return steps;
}

// Chooses the axis by the same rule as Tilt, so the word told in the journey matches the way the
// phone leans.
const char* Direction(engine::Vec2 step) {
    if (std::abs(step.x) > std::abs(step.y)) return step.x > 0 ? "right" : "left";
    return step.y > 0 ? "up" : "down";
}

/// The phone leant the way of `step` (by 53 degrees), as a hand tilts it.
engine::Vec3 Tilt(engine::Vec2 step) {
    // Just one axis leans, even for a slanted step. The reading keeps a length of 1 g (0.8 squared
    // + 0.6 squared = 1): a step of (0, 1) gives (0, 0.8, -0.6).
    const bool across = std::abs(step.x) > std::abs(step.y);
    const float x = across ? (step.x > 0 ? 0.8f : -0.8f) : 0.0f;
    const float y = across ? 0.0f : (step.y > 0 ? 0.8f : -0.8f);
    return {x, y, -0.6f};
}

/// A finger presses at `from`, drags to `to` in a few moves and lets go there.
void DragWithFinger(engine::EventSystem& events, JourneyRunner& runner, engine::Vec2 from, engine::Vec2 to) {
    // Time advances after each event so that the game can run between them. The four moves go a
    // quarter of the way each, the fourth landing exactly on the target, where the finger rests
    // before it lifts. The whole drag takes 0.45 seconds.
    events.PointerDown(0, from);
    runner.Advance(0.05);
    for (int step = 1; step <= 4; ++step) {
        events.PointerMove(0, from + (to - from) * (static_cast<float>(step) / 4));
        runner.Advance(0.05);
    }
    runner.Advance(0.1);
    events.PointerUp(0, to);
    runner.Advance(0.1);
}
}  // namespace

// Finds which layout is on the board, drags its pieces to their nodes, starts the charge and tilts
// it along the way found by FlowSteps. The checks that can return early come before the phone is
// registered.
void PlayChainReactionGym(engine::Runtime& runtime, JourneyRunner& runner) {
    auto* accelerometer = runtime.FindService<engine::Accelerometer>();
    auto* events = runtime.FindService<engine::EventSystem>();
    if (!runner.Expect(accelerometer && events, "the runtime to have an accelerometer and pointer events")) return;
    // Kept for the whole function, because the chosen puzzle is a pointer into this set.
    const ChainPuzzleSet set = LoadedChainPuzzles(runtime);
    const ChainPuzzleSet::Puzzle* puzzle = nullptr;
    runner.WaitUntil(
        [&] {
            // The layout in play is the one whose object is active. The search is repeated until
            // one is found or ten seconds have passed, in which case the pointer stays null.
            for (const auto& p : set.puzzles)
                if (const engine::GameObject* layout = runtime.Find("Puzzles/" + p.name);
                    layout && layout->activeInHierarchy())
                    puzzle = &p;
            return puzzle != nullptr;
        },
        "a puzzle layout on the board", 10);
    if (!puzzle) return;
    runner.Tell("looks at the board: layout " + puzzle->name + " with " + std::to_string(puzzle->pieces.size()) +
                " pieces in the tray");
    const engine::GameObject* touch = runtime.Find("Canvas/TouchArea");
    const PuzzlePointer* pointer = touch ? touch->GetComponent<PuzzlePointer>() : nullptr;
    if (!runner.Expect(pointer != nullptr, "the board to take the finger")) return;
    // The clock starts once the pieces can be moved.
    if (!runner.WaitForText("00:59", 20)) return;
    const RobotProgress before = Progress(DragAndDrop_::kMapIndex);

    // Stops at the first failure reported to the runner. Piece objects are named by their index in
    // the puzzle, nodes by their id.
    for (std::size_t i = 0; i < puzzle->pieces.size() && runner.ok(); ++i) {
        const engine::GameObject* piece = runtime.Find("Puzzles/" + puzzle->name + "/" + std::to_string(i));
        const engine::GameObject* node = runtime.Find("Board/" + puzzle->pieces[i].solution);
        if (!runner.Expect(piece && node, "piece " + std::to_string(i) + " and its node on the board")) return;
        runner.Tell("drags piece " + std::to_string(i) + " to node " + puzzle->pieces[i].solution);
        // Object positions are in the world while finger events are on the screen, so both ends go
        // through the pointer's conversion.
        DragWithFinger(*events, runner, pointer->WorldToScreen(piece->transform().position()),
                       pointer->WorldToScreen(node->transform().position()));
    }
    runner.PressWhenReady("Canvas/StartGroup/Start", 5);

    // Created after Start is pressed, so the tilts accompany the charge and not the dragging.
    engine::ScriptedAcceleration phone(runtime.time());
    accelerometer->SetSource(&phone);
    const std::vector<engine::Vec2> steps = FlowSteps(set, *puzzle);
    runner.Expect(!steps.empty(), "the layout's solution to lead the charge to the end");
    std::string tilts;
    for (const engine::Vec2 step : steps) {
        tilts += tilts.empty() ? Direction(step) : std::string(", ") + Direction(step);
        // Each tilt is held for 1.3 seconds. Five steps take 6.5 seconds, and the wait for success
        // below then allows 11.5.
        phone.Then(Tilt(step), 1.3);
    }
    runner.Tell("tilts the phone piece by piece: " + tilts);
    runner.WaitForText("SUCCESS!", 1.3 * static_cast<double>(steps.size()) + 5);
    runner.WaitForShown("Canvas/EndGroup/End", 10);
    accelerometer->ClearSource(&phone);
    const RobotProgress after = Progress(DragAndDrop_::kMapIndex);
    runner.Expect(after.gymStar >= 2, "two stars or more kept as the chain reaction's best");
    runner.Note("chain reaction: " + Change("gym plays", before.gymEnergy, after.gymEnergy) + ", " +
                Change("level", before.lv, after.lv) + ", " + Change("experience", before.exp, after.exp));
    std::optional<std::string_view> note;
    // Whether a score is sent and whether a note shows are separate questions. With 2 plays left
    // the score is sent without a note, with 1 both follow, and with 0 or a locked robot there is
    // just the note.
    bool counted = false;
    if (!before.unlocked) {
        note = kGymLockedMessage;
    } else if (before.gymEnergy <= 0) {
        note = kGymSpentMessage;
    } else {
        counted = true;
        if (before.gymEnergy == 1) note = kGymLastPlayMessage;
        runner.Expect(after.gymEnergy == before.gymEnergy - 1, "the chain reaction to use one of the robot's plays");
    }
    // Only a counted score is sent; otherwise the note shows at once.
    AnswerScoreAndNote(runner, counted, note);
    LeaveFor(runner);
}

// Plays three dances in one visit and leaves for the scene named by the caller.
void PlayDanceGym(engine::Runtime& runtime, JourneyRunner& runner, std::string_view backTo) {
    auto* accelerometer = runtime.FindService<engine::Accelerometer>();
    if (!runner.Expect(accelerometer != nullptr, "the runtime to have an accelerometer")) return;
    engine::ScriptedAcceleration phone(runtime.time());
    accelerometer->SetSource(&phone);
    const RobotProgress before = Progress();

    runner.PressWhenReady("Canvas/StartGroup/Start");
    for (int dance = 0; dance < 3 && runner.ok(); ++dance) {
        runner.PressWhenReady("Canvas/IngameGroup/Dance", 30);
        // The button has to disappear before the script starts: this shows the press was taken,
        // and keeps the next round from pressing the same button again.
        runner.WaitForShown("Canvas/IngameGroup/Dance", false, 5);
        runner.Tell("shakes the phone on each of the " + std::to_string(kBeats) + " beats");
        // The script is rebuilt for each dance, starting with rest through the countdown so that
        // the first shake falls on the first beat.
        phone.Clear();
        phone.Then(engine::Accelerometer::kResting, kCountdownSeconds);
        // The rest is what remains of the beat, 0.5 - 0.1 = 0.4 seconds, so the shakes keep to the
        // song's pace. Twelve of them take 6 seconds.
        phone.Shake(kBeats, kShake, kShakeSeconds, kBeatSeconds - kShakeSeconds);
    }
    runner.WaitForShown("Canvas/EndGroup/End", 30);
    runner.WaitForText("EXCELENT", 5);
    const RobotProgress after = Progress();
    runner.Expect(after.gymStar == 3, "three stars kept as the dance gym's best");
    runner.Note("dance: gym plays " + std::to_string(before.gymEnergy) + " -> " + std::to_string(after.gymEnergy) +
                ", level " + std::to_string(before.lv) + " -> " + std::to_string(after.lv) + ", experience " +
                std::to_string(before.exp) + " -> " + std::to_string(after.exp));
    if (before.unlocked) {
        // This expects an unlocked robot to come in with at least one play left; a spent robot has
        // no case of its own here.
        runner.Expect(after.gymEnergy == before.gymEnergy - 1, "the dance to use one of the robot's gym plays");
        runner.Expect(after.lv > before.lv || after.exp > before.exp, "the dance to give the robot experience");
    } else {
        // A robot that was never scanned scores but gains nothing and keeps its plays.
        runner.Expect(after.gymEnergy == before.gymEnergy && after.lv == before.lv && after.exp == before.exp,
                      "a robot not unlocked to gain no experience and keep its gym plays");
    }

    // The score goes to the server; its dialog is answered, then the note on a locked robot follows.
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 30)) runner.AnswerWindow(0);
    if (!before.unlocked && runner.WaitForWindow("Kamu harus men-unlock vexor ini terlebih dahulu", 10))
        runner.AnswerWindow(0);
    LeaveFor(runner, backTo);
    accelerometer->ClearSource(&phone);
}

}  // namespace vexor
