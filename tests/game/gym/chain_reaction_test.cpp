#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/physics/physics_world_2d.h"
#include "game/city/result_data.h"
#include "game/gym/chain_puzzle_set.h"
#include "game/gym/drag_and_drop.h"
#include "game/gym/gym_rules.h"
#include "game/gym/picese_script.h"
#include "game/gym/puzzle_behaviour.h"
#include "game/gym/puzzle_pointer.h"
#include "game/gym/script_cable.h"
#include "game/scenes/gym_scenes.h"
#include "gym_fixture.h"

namespace vexor::testing {
namespace {

/// The phone leant the way the charge has to flow: right, left, up, down (screen up), as a hand tilts it, never
/// exactly the test vectors.
constexpr engine::Vec3 kTiltRight{0.8f, 0, -0.6f};
constexpr engine::Vec3 kTiltLeft{-0.8f, 0, -0.6f};
constexpr engine::Vec3 kTiltUp{0, 0.8f, -0.6f};
constexpr engine::Vec3 kTiltDown{0, -0.8f, -0.6f};

/// The chain-reaction scene with its built-in puzzles; a test picks the layout before it is drawn.
class ChainReactionTest : public GymFixture {
protected:
    void SetUp() override {
        GymFixture::SetUp();
        rt.AddService<engine::PhysicsWorld2D>(rt);
        events = &rt.AddService<engine::EventSystem>(rt);
        rt.RegisterScene("BrivantaGym_VexorChainReaction", 15, [this](engine::Runtime& r) {
            BuildChainReactionScene(r);
            manager = r.FindObjectOfType<DragAndDrop_>();
        });
        auto& bus = DvNotificationCenter::instance();
        bus.AddObserver(DvHandler::Of<&ChainReactionTest::OnResult>(this), DvMessageCenter::RESULTWINDOW_RESULT_DATA);
        bus.AddObserver(DvHandler::Of<&ChainReactionTest::OnUsed>(this), DvMessageCenter::VEXORCHAIN_PIECE_ISUSED);
    }
    void OnResult(DvSender, const DvPayload& e) {
        if (const auto* data = e.GetRecord<ResultData>()) results.push_back(*data);
    }
    void OnUsed(DvSender, const DvPayload& e) {
        if (const auto* id = e.TryGet<std::int32_t>()) used.push_back(*id);
    }

    /// Loads the scene with layout `index` of the built-in set and plays to the dragging.
    void Enter(std::size_t index) {
        rt.LoadScene("BrivantaGym_VexorChainReaction");
        Frames(1);
        ASSERT_NE(manager, nullptr);
        ASSERT_LT(index, manager->puzzleType.size());
        manager->puzzleType = {manager->puzzleType[index]};
        layout = &ChainPuzzleSet::Builtin().puzzles[index];
        Wait(8.6);
        ASSERT_EQ(manager->currentState, CRState::DRAGGING);
        ASSERT_TRUE(manager->inGame);
    }
    piceseScript* Piece(std::size_t i) const { return manager->currentPuzzle->puzzlePiece[i]; }
    engine::Vec3 NodePosition(const std::string& id) const { return rt.Find("Board/" + id)->transform().position(); }
    /// A finger presses at `from`, drags to `to` over a few frames and lets go there.
    void Drag(engine::Vec3 from, engine::Vec3 to) {
        const PuzzlePointer& pointer = *manager->pointer;
        events->PointerDown(0, pointer.WorldToScreen(from));
        Frames(2);
        for (int step = 1; step <= 4; ++step) {
            events->PointerMove(0, pointer.WorldToScreen(from + (to - from) * (static_cast<float>(step) / 4)));
            Frames(2);
        }
        Frames(3);  // a physics step or two over the node
        events->PointerUp(0, pointer.WorldToScreen(to));
        Frames(2);
    }
    void DragToNode(std::size_t piece, const std::string& node) {
        Drag(Piece(piece)->transform().position(), NodePosition(node));
    }
    void PlaceSolution() {
        for (std::size_t i = 0; i < layout->pieces.size(); ++i)
            DragToNode(i, layout->pieces[i].solution);
    }
    /// Holds each tilt until the cable it feeds has taken the charge.
    void Tilt(const std::vector<engine::Vec3>& tilts) {
        for (const engine::Vec3& tilt : tilts) {
            accel.value = tilt;
            Wait(1.5);
        }
        accel.value = engine::Accelerometer::kResting;
    }
    engine::EventSystem* events = nullptr;
    DragAndDrop_* manager = nullptr;
    const ChainPuzzleSet::Puzzle* layout = nullptr;
    std::vector<ResultData> results;
    std::vector<int> used;
};

TEST(ChainReactionStars, TimeLeftGivesStarsAboveEachShare) {
    struct Case {
        float left;
        int stars;
    } cases[] = {{60, 3}, {43, 3}, {42, 2}, {25, 2}, {24, 1}, {1, 1}, {0, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DragAndDrop_::Stars(c.left, 60), c.stars) << c.left << " s left";
}

TEST(ChainPuzzleContent, RefusesBrokenSets) {
    ASSERT_FALSE(ChainPuzzleSet::Builtin().puzzles.empty());
    const std::string node = R"({"id": "0", "x": 0, "y": 0})";
    const std::string tray = R"([{"x": 0, "y": -3}])";
    auto set = [&](const std::string& nodes, const std::string& pieces) {
        return R"({"nodes": [)" + nodes + R"(], "tray": )" + tray +
               R"(, "puzzles": [{"name": "P", "start": {"x": -1, "y": 0, "sides": ["right"]},
               "end": {"x": 1, "y": 0, "sides": ["left"]}, "pieces": [)" +
               pieces + "]}]}";
    };
    const std::string piece = R"({"sides": ["left", "right"], "sprite": "S", "solution": "0"})";
    EXPECT_TRUE(ChainPuzzleSet::FromJson(set(node, piece)));
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"not JSON", "{"},
        {"a node listed twice", set(node + "," + node, piece)},
        {"a solution naming no node", set(node, R"({"sides": ["left"], "sprite": "S", "solution": "7"})")},
        {"an unknown side", set(node, R"({"sides": ["sideways"], "sprite": "S", "solution": "0"})")},
        {"more pieces than tray slots", set(node, piece + "," + piece)},
        {"a number that is not finite", set(R"({"id": "0", "x": "far", "y": 0})", piece)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ChainPuzzleSet::FromJson(c.json)) << c.what;
}

/// Every built-in layout solved by its solution, run by tilts along its path, reaches the end with stars.
TEST_F(ChainReactionTest, TheChargeRunsThroughEachSolvedLayoutWithTheTiltsAlongItsPath) {
    const std::vector<std::vector<engine::Vec3>> paths = {
        {kTiltRight, kTiltRight, kTiltRight, kTiltRight, kTiltRight},
        {kTiltDown, kTiltDown, kTiltRight, kTiltRight, kTiltDown, kTiltDown},
        {kTiltLeft, kTiltLeft, kTiltLeft, kTiltUp, kTiltUp, kTiltLeft, kTiltLeft},
    };
    ASSERT_EQ(ChainPuzzleSet::Builtin().puzzles.size(), paths.size());
    for (std::size_t index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE("layout " + std::to_string(index));
        master->playerData->VexorSeGymEnergy(kRobot, 3);
        results.clear();
        Enter(index);
        PlaceSolution();
        ASSERT_EQ(manager->piecesLeft, 0);
        ASSERT_TRUE(WaitShown("Canvas/StartGroup/Start", 1));
        Press("Canvas/StartGroup/Start");
        Frames(2);
        ASSERT_EQ(manager->currentState, CRState::RUNNING_ACCEL);
        Tilt(paths[index]);
        Wait(2.5);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_GE(results[0].starCount, 2);
        EXPECT_EQ(results[0].scoreNum, results[0].starCount * 500);
        EXPECT_EQ(results[0].expNum, results[0].starCount * 125);
        EXPECT_GE(master->playerData->MapGetGymStar(DragAndDrop_::kMapIndex), results[0].starCount);
        EXPECT_EQ(master->playerData->VexorGetGymEnergy(kRobot), 2);
        EXPECT_TRUE(WaitShown("Canvas/EndGroup/End", 2));
    }
}

TEST_F(ChainReactionTest, DropsOnTakenNodesOrOffTheBoardSendThePieceBack) {
    Enter(0);
    const std::string node = layout->pieces[0].solution;
    DragToNode(0, node);
    ASSERT_EQ(manager->puzzleNodeList[node], 0);
    EXPECT_EQ(used, std::vector<int>{0});
    EXPECT_FALSE(rt.Find("Tray/Slot0")->activeSelf());

    // A second piece dropped on the taken node goes back to its tray slot, which stays.
    const engine::Vec3 trayPlace = Piece(1)->transform().position();
    DragToNode(1, node);
    EXPECT_EQ(manager->puzzleNodeList[node], 0);
    EXPECT_EQ(Piece(1)->transform().position(), trayPlace);
    EXPECT_TRUE(rt.Find("Tray/Slot1")->activeSelf());
    EXPECT_EQ(manager->piecesLeft, static_cast<int>(layout->pieces.size()) - 1);

    // Picking the placed piece up frees its node at once; dropped off the board it returns to that node.
    const PuzzlePointer& pointer = *manager->pointer;
    events->PointerDown(0, pointer.WorldToScreen(NodePosition(node)));
    Frames(2);
    EXPECT_EQ(manager->selectedPiece, Piece(0));
    EXPECT_EQ(manager->puzzleNodeList[node], -1);
    events->PointerUp(0, pointer.WorldToScreen(NodePosition(node)));
    Frames(2);
    Drag(NodePosition(node), {3.0f, -1.0f, 0});
    EXPECT_EQ(manager->puzzleNodeList[node], 0);
    EXPECT_EQ(Piece(0)->transform().position(), NodePosition(node));

    // Dropped again on the node it came from, it is placed without being counted a second time.
    Drag(NodePosition(node), NodePosition(node));
    EXPECT_EQ(manager->puzzleNodeList[node], 0);
    EXPECT_EQ(used, std::vector<int>{0});
    EXPECT_EQ(manager->piecesLeft, static_cast<int>(layout->pieces.size()) - 1);
}

TEST_F(ChainReactionTest, ResetDuringTheRunPutsEveryPieceBackUntilAllArePlacedAgain) {
    Enter(0);
    PlaceSolution();
    ASSERT_TRUE(WaitShown("Canvas/StartGroup/Start", 1));
    Press("Canvas/StartGroup/Start");
    ASSERT_TRUE(WaitShown("Canvas/ResetGroup/Reset", 1));
    EXPECT_FALSE(Shown("Canvas/StartGroup/Start"));
    // A pause in the run leaves the reset button working once resumed; the clock holds meanwhile.
    Press("Canvas/PauseButton");
    Frames(2);
    const float held = manager->timerCount;
    Wait(2);
    EXPECT_EQ(manager->timerCount, held);
    Press("Canvas/PauseWindow/Window/Resume");
    Wait(0.5);
    Press("Canvas/ResetGroup/Reset");
    Frames(3);
    EXPECT_EQ(manager->currentState, CRState::DRAGGING);
    EXPECT_EQ(manager->piecesLeft, static_cast<int>(layout->pieces.size()));
    for (std::size_t i = 0; i < layout->pieces.size(); ++i) {
        EXPECT_TRUE(rt.Find("Tray/Slot" + std::to_string(i))->activeSelf()) << i;
        EXPECT_TRUE(Piece(i)->pieceIsNew) << i;
    }
    EXPECT_FALSE(Shown("Canvas/StartGroup/Start"));
    EXPECT_FALSE(Shown("Canvas/ResetGroup/Reset"));
    for (std::size_t i = 0; i + 1 < layout->pieces.size(); ++i)
        DragToNode(i, layout->pieces[i].solution);
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/StartGroup/Start"));
    DragToNode(layout->pieces.size() - 1, layout->pieces.back().solution);
    EXPECT_TRUE(WaitShown("Canvas/StartGroup/Start", 1));
}

/// A broken layout (two path pieces swapped) never carries the charge to the end: the clock ends the play with no
/// star, and a play without score sends nothing.
TEST_F(ChainReactionTest, ABrokenLayoutRunsOutOfTimeWithNoStarAndSendsNothing) {
    Enter(1);
    std::vector<std::string> nodes;
    for (const auto& piece : layout->pieces)
        nodes.push_back(piece.solution);
    // Layout 1's charge runs over nodes 0, 4, 5, 6 and 10: the pieces of node 5 (across) and node 10 (down) swap.
    const auto at = [&](const char* node) {
        return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    };
    ASSERT_LT(at("5"), nodes.size());
    ASSERT_LT(at("10"), nodes.size());
    std::swap(nodes[at("5")], nodes[at("10")]);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        DragToNode(i, nodes[i]);
    ASSERT_TRUE(WaitShown("Canvas/StartGroup/Start", 1));
    Press("Canvas/StartGroup/Start");
    Frames(2);
    for (const engine::Vec3 tilt : {kTiltDown, kTiltRight, kTiltUp, kTiltLeft, kTiltDown, kTiltRight}) {
        accel.value = tilt;
        Wait(1.5);
    }
    EXPECT_EQ(manager->currentState, CRState::RUNNING_ACCEL);
    Wait(manager->timerCount + 1);
    EXPECT_EQ(manager->currentState, CRState::GAME_END);
    EXPECT_EQ(Text("Canvas/InfoPanel/Text"), "TIME UP!");
    EXPECT_EQ(Text("Canvas/TopBar/Timer"), "00:00");
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 4));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].starCount, 0);
    EXPECT_EQ(results[0].scoreNum, 0);
    Wait(1);
    EXPECT_FALSE(Shown("Canvas/InformationWindow/Window"));       // no score dialog: nothing was sent
    EXPECT_EQ(master->playerData->VexorGetGymEnergy(kRobot), 2);  // the play still counts
    Press("Canvas/EndGroup/End");
    Wait(1);
    EXPECT_EQ(master->nextSceneName, "VexorCoreGame_Level1");
}

/// A locked robot and a spent day score no experience, send nothing, and show their note at once.
TEST_F(ChainReactionTest, ANoteReplacesTheScoreSendForALockedRobotOrASpentDay) {
    struct Case {
        const char* what;
        bool unlocked;
        int gymEnergy;
        std::string_view note;
        int score;  ///< per star
    } cases[] = {
        {"locked", false, 3, kGymLockedMessage, 500},
        {"spent", true, 0, kGymSpentMessage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        master->playerData->VexorSetUnlocked(kRobot, c.unlocked, engine::DateTime(2026, 12, 25, 9, 0));
        master->playerData->VexorSeGymEnergy(kRobot, c.gymEnergy);
        Enter(0);
        PlaceSolution();
        ASSERT_TRUE(WaitShown("Canvas/StartGroup/Start", 1));
        Press("Canvas/StartGroup/Start");
        Frames(2);
        Tilt({kTiltRight, kTiltRight, kTiltRight, kTiltRight, kTiltRight});
        ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 4));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_GT(results[0].starCount, 0);
        EXPECT_EQ(results[0].scoreNum, results[0].starCount * c.score);
        EXPECT_EQ(results[0].expNum, 0);
        EXPECT_EQ(WindowText(), c.note);
        EXPECT_EQ(master->playerData->VexorGetGymEnergy(kRobot), c.gymEnergy);
        Press("Canvas/InformationWindow/Window/Buttons/A");
        Frames(2);
        EXPECT_FALSE(manager->resultHasMessage);
    }
}

}  // namespace
}  // namespace vexor::testing
