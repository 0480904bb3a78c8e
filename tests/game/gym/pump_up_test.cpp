/*
 * Plays the pump-up scene from load to result, with the accelerometer value as the player's
 * lifting input, and compares the manager, the canvas texts and the saved player data. The fixture
 * loads the pose controller, registers the scene and records the arm notifications in the order
 * they are posted. A test sets the player data it depends on before the scene loads, since the
 * plays left decide whether the result gives experience. The runs cover full lifting with a pause,
 * a day with no plays left, and a phone lying still.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/animation/animation_library.h"
#include "game/gym/vexor_pump_up_manager.h"
#include "game/gym/vexor_pump_up_ui_controller.h"
#include "game/scenes/gym_scenes.h"
#include "gym_fixture.h"

namespace vexor::testing {
namespace {

/// The pump-up scene with the game's own pose animator, so shaking makes the robot lift and its lifts score.
class PumpUpTest : public GymFixture {
protected:
    void SetUp() override {
        GymFixture::SetUp();
        std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/animation/pose_model_animator.json");
        std::stringstream json;
        json << file.rdbuf();
        std::string error;
        ASSERT_TRUE(rt.AddService<engine::AnimationLibrary>().LoadController("PoseModelAnimator", json.str(), &error))
            << error;
        // The builder runs when the scene is loaded and refreshes the manager pointer, so a test
        // may use the pointer only after LoadScene.
        rt.RegisterScene("BrivantaGym_VexorPumpUp", 14, [this](engine::Runtime& r) {
            BuildPumpUpScene(r);
            manager = r.FindObjectOfType<VexorPumpUpManager>();
        });
        // Registered before a scene is loaded, so the first arm change is recorded too.
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&PumpUpTest::OnArms>(this),
                                                     DvMessageCenter::VEXORPUMPUP_CHANGEUI_STATE);
    }
    void OnArms(DvSender, const DvPayload& e) {
        if (const auto* p = e.TryGet<std::int32_t>()) arms.push_back(*p);
    }
    /// Plays to the result, with the phone held as `hold` throughout.
    void PlayThrough(engine::Vec3 hold) {
        // Set before the load, so the scene sees the hold from its first frame.
        accel.value = hold;
        rt.LoadScene("BrivantaGym_VexorPumpUp");
        ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 45));
        accel.value = engine::Accelerometer::kResting;
    }

    VexorPumpUpManager* manager = nullptr;
    std::vector<int> arms;
};

TEST_F(PumpUpTest, LiftingThroughTheThreePhasesScoresAndUsesOneOfTheGymsPlays) {
    master->playerData->MapSetGymUnlocked(1, true);  // three plays today
    accel.value = {0, 3, 0};
    rt.LoadScene("BrivantaGym_VexorPumpUp");
    Wait(9);  // into the right arm's lifting
    EXPECT_EQ(manager->currentState, PumpUpState::INGAME_RPUMP);
    EXPECT_TRUE(manager->isPumping);
    EXPECT_EQ(Text("Canvas/Debug2"), "PUMP IT");
    // A pause mid-phase holds the phase; resuming carries on.
    Press("Canvas/PauseButton");
    Frames(1);
    // Read one frame after the press, once the pause has taken effect.
    const int held = manager->timer;
    Wait(3);
    EXPECT_EQ(manager->timer, held);
    Press("Canvas/PauseWindow/Window/Resume");
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 45));
    // The whole sequence is compared: a 0 stands between the arm values, none follows the 3, and
    // the pause adds no entry.
    EXPECT_EQ(arms, (std::vector<int>{1, 0, 2, 0, 3}));
    EXPECT_GE(manager->pumpCounter, 11);

    EXPECT_TRUE(Shown("Canvas/ResultPanel/Panel"));
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "Excelent");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Score"), "1500");
    // A quarter of the score: 1500 / 4 = 375.
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Exp"), "375");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Level"), "Level 1");  // one level at most: the surplus is dropped
    const PlayerData saved = Saved();
    // One of the three plays is spent.
    EXPECT_EQ(saved.MapGetGymEnergy(1), 2);
    EXPECT_EQ(saved.MapGetGymStar(1), 3);
    EXPECT_EQ(saved.VexorGetGymEnergy(kRobot), 3) << "the pump-up counts the gym's plays, not the robot's";

    Press("Canvas/EndGroup/End");
    Wait(0.8);
    EXPECT_EQ(master->nextSceneName, "VexorCoreGame_Level1");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(PumpUpTest, AFourthPlayOfTheDayKeepsTheScoreButAddsNoExperience) {
    master->playerData->MapSetGymUnlocked(1, true);
    // Zeroed after the unlock, because the unlock is what gives the day's three plays.
    master->playerData->MapSetGymEnergy(1, 0);
    PlayThrough({0, 3, 0});
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Score"), "1500");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Exp"), "0");
    AnswerScoreDialog();  // the note follows the score dialog
    EXPECT_TRUE(Shown("Canvas/InformationWindow/Window"));
    EXPECT_EQ(WindowText(),
              "Kamu telah mencapai batas bermain Brivanta Gym sebanyak 3x hari ini.Selanjutnya, nilai XP - mu tidak "
              "akan dihitung");
    EXPECT_EQ(Saved().VexorGetExp(kRobot), 0);
    EXPECT_EQ(Saved().VexorGetLV(kRobot), 0);
}

TEST_F(PumpUpTest, StillnessScoresNothingButALateLiftStillCounts) {
    accel.value = engine::Accelerometer::kResting;
    rt.LoadScene("BrivantaGym_VexorPumpUp");
    // The right arm's cheer: a lift that finishes now still scores.
    for (int i = 0; i < 200 && Text("Canvas/Info") != "BAGUS!"; ++i)
        Frames(6);
    // The loop gives up after 200 x 6 = 1200 frames; this tells a cheer that came from one that
    // never did.
    ASSERT_EQ(Text("Canvas/Info"), "BAGUS!");
    // The still phone makes no lifts of its own, so these posts alone must bring the counter to
    // exactly 3.
    for (int i = 0; i < 3; ++i)
        Post(DvMessageCenter::VEXORPUMPUP_POINTSCORE);
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 45));
    EXPECT_EQ(manager->pumpCounter, 3);
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "Nice");
    EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Score"), "500");
}

}  // namespace
}  // namespace vexor::testing
