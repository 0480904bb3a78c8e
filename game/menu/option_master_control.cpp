/*
 * Runs the options panel: it picks which parts are visible, answers the registration button, and
 * follows a timed sequence of button presses. Start reads the game master once to set up the view.
 * Press and the Countdown routine share inSequence, sequenceState and cheatTiming: Press moves the
 * state on and refills the time, while Countdown drains it. Both EndSequence and SwitchOnMakerMode
 * clear all three fields and stop the routine.
 */
#include "game/menu/option_master_control.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"
#include "game/menu/master_panel_control.h"
#include "game/menu/web_address.h"

namespace vexor {
namespace {

void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

std::string OptionMasterControl::RegisterInfoText(const std::string& email, const std::string& userName) {
    return "Email Google mu adalah: \n<size=+5> " + email + " </size>\n\nUsername: \n<size=+5> " + userName +
           " </size> \n\n<size=-5> Sudah terdaftar untuk mengikuti \nevent game Brivanta Vexor Nebula!</size>";
}

void OptionMasterControl::OnEnable() {
    PostNotification(this, DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

void OptionMasterControl::Start() {
    GameMaster* master = GameMaster::instance;
    if (!master) runtime().log().Error("options panel: no game master; shown as for a player who is not registered");
    if (masterPanel) masterPanel->gameObject().SetActive(false);
    const bool maker = master && master->dravimoorMode;
    Show(dravimoorPanel, maker);
    Show(magicButtonPanel, !maker);

    // Settled once here; OnRegisterClick goes by this flag and does not look at the token again.
    registered_ = master && !master->accessToken.empty();
    if (registered_ && registerInfo) {
        const PlayerData* data = master->playerData.get();
        // Missing player data gives empty strings, so the text is still set.
        registerInfo->SetText(RegisterInfoText(data ? data->playerEmail : "", data ? data->playerName : ""));
    }
    if (regisButton)
        registerBinding_.Bind(regisButton, regisButton->onClick, std::function<void()>([this] { OnRegisterClick(); }));
}

void OptionMasterControl::OnRegisterClick() {
    if (registered_)
        Show(infoRegisterWindow, true);
    else
        PostNotification(this, DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
}

void OptionMasterControl::CloseInfoWindow() {
    Show(infoRegisterWindow, false);
}

void OptionMasterControl::OpenMasterPanel() {
    if (masterPanel) masterPanel->gameObject().SetActive(true);
}

void OptionMasterControl::OpenWebsite() {
    if (websiteUrl.empty()) {
        runtime().log().Error("options panel: no address set for the promotion's web site");
        return;
    }
    OpenWebAddress(runtime(), websiteUrl);
}

// sequenceState counts the presses accepted so far and is also the index of the next one expected.
// After three correct presses it is 3, and the fourth is compared with presses[3].
void OptionMasterControl::Press(MakerPress press) {
    auto& log = runtime().log();
    log.Info("SEQ " + std::to_string(sequenceState));
    if (!sequence) {
        if (!reportedBadSequence_)
            log.Error("options panel: the hidden sequence is not usable: " + MakerSequence::BuiltinError());
        reportedBadSequence_ = true;
        return;
    }
    if (!inSequence) {
        if (press != sequence->presses[0]) return;
        inSequence = true;
        sequenceState = 1;
        cheatTiming = kPressSeconds;
        log.Info("->" + std::to_string(sequenceState));
        // Stopped first so that two countdowns cannot drain the same cheatTiming.
        StopRoutine(kCountdownRoutine);
        StartRoutine(Countdown(), kCountdownRoutine);
        return;
    }
    // The range test comes before the lookup because sequenceState is a public field. A wrong
    // press ends the attempt and is not retried as a new first press, even if it matches
    // presses[0].
    if (sequenceState < 0 || sequenceState >= static_cast<int>(MakerSequence::kLength) ||
        press != sequence->presses[static_cast<std::size_t>(sequenceState)]) {
        EndSequence();
        return;
    }
    ++sequenceState;
    // The running countdown is not restarted, so its next tick may come at once. A press 0.9
    // seconds into a tick sets 2, which falls to 1 after 0.1 seconds and to 0 a second later,
    // about 1.1 seconds in all.
    cheatTiming = kPressSeconds;
    log.Info("->" + std::to_string(sequenceState));
    if (sequenceState == static_cast<int>(MakerSequence::kLength)) SwitchOnMakerMode();
}

engine::Routine OptionMasterControl::Countdown() {
    while (cheatTiming > 0) {
        co_await engine::WaitForSeconds(1);
        --cheatTiming;
    }
    // EndSequence stops this very routine by name, so it stays the last step.
    if (inSequence) EndSequence();
}

void OptionMasterControl::EndSequence() {
    sequenceState = 0;
    cheatTiming = 0;
    inSequence = false;
    runtime().log().Info("SEQ FAILED");
    StopRoutine(kCountdownRoutine);
}

void OptionMasterControl::SwitchOnMakerMode() {
    // Cleared before the game master is looked up, so the sequence is over even when the mode
    // cannot be switched on.
    inSequence = false;
    sequenceState = 0;
    cheatTiming = 0;
    StopRoutine(kCountdownRoutine);
    if (!GameMaster::instance) {
        runtime().log().Error("options panel: no game master to switch maker mode on");
        return;
    }
    GameMaster::instance->dravimoorMode = true;
    runtime().log().Info("maker mode on");
    Show(dravimoorPanel, true);
    Show(magicButtonPanel, false);
}

}  // namespace vexor
