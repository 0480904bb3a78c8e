/*
 * Holds the steps that gyms share around play: entering, pausing, resuming and leaving. Pausing
 * stops game time, so ResumeGym waits in real time, while GymChangeScene waits in game time and
 * needs the time scale above 0 when it starts. The two routines use their owner after waiting, so
 * it has to outlive them.
 */
#include "game/gym/gym_support.h"

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"

namespace vexor {

void SetScreenOrientation(engine::Runtime& rt, engine::ScreenOrientation orientation) {
    if (auto* screen = rt.FindService<engine::Screen>()) screen->SetOrientation(orientation);
}

engine::Vec3 DeviceAcceleration(const engine::Runtime& rt) {
    const auto* accelerometer = rt.FindService<engine::Accelerometer>();
    return accelerometer ? accelerometer->acceleration() : engine::Accelerometer::kResting;
}

void EnterGym(GameMaster& master, int mapIndex) {
    master.mainmenuBackTo = MenuPanelTypes::MAIN;
    master.mainmenuLastPanel = MenuPanelTypes::MAIN;
    // Saves only when the unlock changes something, so later visits write nothing.
    if (master.playerData && !master.playerData->MapGetGymUnlocked(mapIndex)) {
        master.playerData->MapSetGymUnlocked(mapIndex, true);
        master.SavePlayerData();
    }
}

void PauseGym(engine::Component& owner, bool& isPaused) {
    isPaused = true;
    owner.runtime().time().timeScale = 0;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, &owner,
                                                      DvPayload(std::int32_t{1}));
}

engine::Routine ResumeGym(engine::Component& owner, bool& isPaused) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, &owner,
                                                      DvPayload(std::int32_t{0}));
    // The time scale is still 0 here, so a wait in game time would not end. isPaused stays true
    // meanwhile, and button presses still count as pause choices.
    co_await engine::WaitForRealSeconds(0.3);
    owner.runtime().time().timeScale = 1;
    isPaused = false;
}

// The target is taken by value because the routine uses it after its wait, when the caller's
// string may be gone.
engine::Routine GymChangeScene(engine::Component& owner, std::string target) {
    if (target.empty()) target = "MainMenu_Scene";
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, &owner,
                                                      DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.7);
    engine::Runtime& rt = owner.runtime();
    SetScreenOrientation(rt, engine::ScreenOrientation::LandscapeLeft);
    if (GameMaster* master = GameMaster::instance) {
        // Set before the load, so the loading scene finds its destination.
        master->nextSceneName = target;
        rt.LoadScene("Loading_Scene");
    } else {
        rt.LoadScene(target);
    }
}

}  // namespace vexor
