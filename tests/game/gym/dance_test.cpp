/*
 * Plays the shaking dance game from its start button to the end screen by stepping the runtime,
 * pressing buttons by path and feeding the accelerometer. The scene is built only when Enter()
 * loads it, and manager is set at that moment, so a test chooses danceCount and the player's state
 * first. Dance() then takes one round from its button through the countdown into the shaking.
 * Outcomes are read from the canvas texts, from the manager and from the stored save.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ui/ui_image.h"
#include "game/city/result_panel_behaviour.h"
#include "game/gym/vexor_dance_manager.h"
#include "game/scenes/gym_scenes.h"
#include "gym_fixture.h"

namespace vexor::testing {
namespace {

class DanceTest : public GymFixture {
protected:
    void SetUp() override {
        GymFixture::SetUp();
        // AddClip writes into the master's loaded objects, so the base SetUp must have found the
        // master first. Five songs leave a choice beyond the three dances of a full play.
        for (int i = 0; i < 5; ++i)
            AddClip("dance_song_" + std::to_string(i), 2.0);
        rt.RegisterScene("BrivantaGym_VexorDance", 13, [this](engine::Runtime& r) {
            BuildDanceScene(r);
            manager = r.FindObjectOfType<VexorDanceManager>();
            // 0 keeps the count the scene was built with, which the first test plays as three
            // dances. The field is read while the scene is built, so setting it after Enter() has
            // no effect on that play.
            if (danceCount > 0) manager->danceCount = danceCount;
        });
    }
    /// Enters the scene and starts the play: the robot shows the first dance.
    void Enter() {
        rt.LoadScene("BrivantaGym_VexorDance");
        ASSERT_TRUE(WaitShown("Canvas/StartGroup/Start", 3));
        Press("Canvas/StartGroup/Start");
    }
    /// Waits for the dance button, presses it, sits out the countdown and shakes `frames` frames.
    void Dance(int frames) {
        ASSERT_TRUE(WaitShown("Canvas/IngameGroup/Dance", 10));
        Press("Canvas/IngameGroup/Dance");
        // Long enough to pass the countdown, short enough that the dance is still on; danceTime is
        // checked before any shake is fed in.
        Wait(5.6);
        ASSERT_TRUE(manager->danceTime);
        Shake(frames);
    }
    std::string StarSprite(int i) const { return "Canvas/ResultWindow/Panel/Stars/Star" + std::to_string(i); }
    bool StarLit(int i) const {
        // Red and blue must both equal the panel's lit colour exactly; green and alpha are not
        // compared. A missing star image reads as unlit.
        const auto* star = engine::UIQuery::Find<engine::UIImage>(rt, StarSprite(i));
        return star && star->color().r == manager->resultPanel->starColorOn.r &&
               star->color().b == manager->resultPanel->starColorOn.b;
    }

    int danceCount = 0;
    VexorDanceManager* manager = nullptr;
};

TEST_F(DanceTest, ThreeDancesOfDifferentSongsScoreTheLastDanceAndUseOnePlay) {
    Enter();
    EXPECT_EQ(screen->orientation(), engine::ScreenOrientation::Portrait);
    const char* prompts[] = {"Yuk main Dance Pertama!", "Lanjut main Dance Kedua ya!",
                             "Ayo tetap semangat Dance terakhir!"};
    // A counter running on across the dances would end at 80 + 80 + 45 = 205 instead of the 45
    // checked below.
    const int shakes[] = {80, 80, 45};
    std::set<int> songs;
    for (int d = 0; d < 3; ++d) {
        ASSERT_TRUE(WaitShown("Canvas/IngameGroup/Dance", 10))
            << "dance " << d << " state " << static_cast<int>(manager->currentState);
        EXPECT_EQ(Text("Canvas/Tutorial"), prompts[d]);
        songs.insert(manager->currentDancePoseIndex);
        Dance(shakes[d]);
    }
    // No song comes twice, and three taken from the five registered in SetUp leave two indices.
    EXPECT_EQ(songs.size(), 3u);
    EXPECT_EQ(manager->dancePoseIndex.size(), 2u);

    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 5));
    EXPECT_EQ(manager->shakeCounter, 45);  // only the last dance counts: 2 stars
    EXPECT_EQ(Text("Canvas/Tutorial"), "KERJA YANG SANGAT BAGUS!");
    Wait(3);  // the stars are revealed one by one
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Result"), "GREAT");
    // Two stars at 500 points each; the experience below is 125 for each star.
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Score"), "1000");
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Exp"), "250");
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Level"), "LEVEL 1");  // 250 passes level 0's 100; the rest is dropped
    EXPECT_TRUE(StarLit(0));
    EXPECT_TRUE(StarLit(1));
    EXPECT_FALSE(StarLit(2));

    // Three dances cost a single play, 3 down to 2, and the level gained set the experience back
    // to 0.
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.VexorGetGymEnergy(kRobot), 2);
    EXPECT_EQ(saved.VexorGetLV(kRobot), 1);
    EXPECT_EQ(saved.VexorGetExp(kRobot), 0);
    EXPECT_EQ(saved.MapGetGymStar(0), 2);
    EXPECT_TRUE(saved.MapGetGymUnlocked(0));

    // The end button leaves for the city the player came from, through the loading scene.
    Press("Canvas/EndGroup/End");
    Wait(0.8);
    // The fixture registers Loading_Scene without a builder, so the game stays there and the
    // destination shows only in nextSceneName.
    EXPECT_EQ(master->nextSceneName, "VexorCoreGame_Level1");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    EXPECT_EQ(screen->orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(curtain.back(), 0);
}

TEST_F(DanceTest, EveryFrameAtOrAboveTheThresholdCountsAndTheRobotIdlesAfterTheInterval) {
    danceCount = 1;
    Enter();
    ASSERT_TRUE(WaitShown("Canvas/IngameGroup/Dance", 10));
    Press("Canvas/IngameGroup/Dance");
    Wait(5.6);
    ASSERT_TRUE(manager->danceTime);
    const int before = manager->shakeCounter;
    // Shake() sets its resting value without stepping, and the next call replaces it at once, so
    // the two bursts follow each other with no resting frame between them.
    Shake(3, 2.0f);    // exactly the threshold: each frame counts, with no gap needed
    Shake(3, 1.999f);  // just below: none
    EXPECT_EQ(manager->shakeCounter - before, 3);

    // One shake restarts the interval, and clearing the poses keeps only what comes after it.
    // Wait(0.4) steps 25 frames and Wait(0.2) 13 more, so the idle pose 0 has to arrive between
    // about 0.42 and 0.63 s.
    Shake(1);
    poses.clear();
    Wait(0.4);  // still within the interval: the robot keeps dancing
    EXPECT_TRUE(poses.empty());
    Wait(0.2);
    ASSERT_FALSE(poses.empty());
    EXPECT_EQ(poses.back(), 0);
}

TEST_F(DanceTest, PauseFreezesTheCountdownButNotTheShakesAndResumesAfterAShortRealWait) {
    danceCount = 1;
    Enter();
    ASSERT_TRUE(WaitShown("Canvas/IngameGroup/Dance", 10));
    Press("Canvas/IngameGroup/Dance");
    Wait(0.5);
    Press("Canvas/PauseButton");
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/PauseWindow/Window"));
    // Three seconds would take a running countdown past its first text, so finding that text
    // unchanged shows it is held.
    Wait(3);
    EXPECT_EQ(Text("Canvas/Countdown/Text"), "BERSIAP");
    Press("Canvas/PauseWindow/Window/Resume");
    // Wait() steps frames even at time scale 0. The game is still frozen after 13 frames and
    // running after 23, which puts the resume delay between about 0.22 and 0.38 s.
    Wait(0.2);
    EXPECT_EQ(rt.time().timeScale, 0.0f);
    Wait(0.15);
    EXPECT_EQ(rt.time().timeScale, 1.0f);
    EXPECT_FALSE(Shown("Canvas/PauseWindow/Window"));
    Wait(1.0);
    EXPECT_EQ(Text("Canvas/Countdown/Text"), "3");

    // The unpaused waits add up to 0.5 + 1.0 + 4.2 = 5.7 s, just over the 5.6 s Dance() allows for
    // the countdown; the paused seconds add nothing.
    Wait(4.2);
    ASSERT_TRUE(manager->danceTime);
    Press("Canvas/PauseButton");
    Frames(1);
    const int before = manager->shakeCounter;
    Shake(5);
    EXPECT_EQ(manager->shakeCounter - before, 5);
    Wait(5);
    EXPECT_TRUE(manager->danceTime);  // the dance timer waits on game time
    Press("Canvas/PauseWindow/Window/Resume");
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 6));
    EXPECT_GE(manager->shakeCounter, 5);
}

TEST_F(DanceTest, ASpentDayScoresNothingAndItsNoteFollowsTheScoreDialog) {
    danceCount = 1;
    // Replaces the three plays the base SetUp granted, so it has to come after that and before the
    // play is scored.
    master->playerData->VexorSeGymEnergy(kRobot, 0);
    Enter();
    Dance(70);
    ASSERT_TRUE(WaitShown("Canvas/EndGroup/End", 5));
    Wait(3);
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Result"), "EXCELENT");
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Score"), "0");
    EXPECT_EQ(Text("Canvas/ResultWindow/Panel/Exp"), "0");
    EXPECT_EQ(Saved().MapGetGymStar(0), 3);  // the best star count is kept all the same
    EXPECT_EQ(Saved().VexorGetGymEnergy(kRobot), 0);

    // Both dialogs appear in the same window, so the score dialog must be answered before the note
    // can be read there.
    AnswerScoreDialog();
    EXPECT_TRUE(Shown("Canvas/InformationWindow/Window"));
    EXPECT_EQ(WindowText(),
              "Kamu telah mencapai batas bermain Brivanta Gym sebanyak 3x untuk vexor ini pada hari ini. \n Nilai XP "
              "dan Score - mu tidak akan dihitung");
    // The answer is posted straight to the notification center, without going through the button.
    Post(DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE, DvPayload(DvIntPair{0, 0}));
    Frames(1);
    EXPECT_FALSE(manager->resultHasMessage);
    EXPECT_FALSE(Shown("Canvas/InformationWindow/Window"));
}

TEST_F(DanceTest, QuitFromThePauseWindowGoesToTheMenuAtNormalSpeed) {
    danceCount = 1;
    Enter();
    Wait(1);
    Press("Canvas/PauseButton");
    Frames(1);
    Press("Canvas/PauseWindow/Window/Quit");
    Wait(0.8);
    // Quitting bypasses the resume button, so it has to lift the pause's time scale of 0 itself,
    // or the next scene would start frozen.
    EXPECT_EQ(rt.time().timeScale, 1.0f);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

}  // namespace
}  // namespace vexor::testing
