/*
 * Watches the clock and the play time and interrupts play with reminder and night-warning windows.
 * Awake fixes the date-times that CheckTime compares with the calendar to choose a warning;
 * ScheduleCheck stores the one pending due time, which Update polls. HourlyReminders runs beside
 * this as a routine, and HourWarning ends in CheckTime, which is how a night still far off gets
 * noticed. Once warningSequenceStart is set, the reminders stop. Outside a game scene a message is
 * only flagged, and SceneChanged shows it later.
 */
#include "game/online/emak_emak_behaviour.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/device.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

namespace {

/// A first warning at most this far away gets a check of its own.
constexpr double kLookAheadSeconds = 3600.0;
/// That check comes this long after the first warning time.
constexpr double kFirstWarningSlack = 5.0;
/// Game time may run a hair ahead of the calendar (frame steps are summed in single precision); a check due at a
/// warning's time comes this much later, so it never lands just before it and shows the previous warning again.
constexpr double kRecheckMargin = 1.0;
// Must match ReminderText, which has four cases and a default; it is the upper bound of the random
// choice.
constexpr int kReminderTexts = 5;

// Only texts 2 and 4 use the minutes and only text 1 the clock; the default serves the last
// warning, counter 5.
std::string WarningText(int counter, int minutesToNext, engine::DateTime now) {
    switch (counter) {
        case 0:
            return "Hai, lewat dari jam 10 malam score kamu tidak akan dihitung.\n\nSaatnya kamu istirahat,ya!";
        case 1:
            return "Sudah jam " + now.Format("hh:mm") + ", siap-siap selesaikan game-mu ya!";
        case 2:
            return std::to_string(minutesToNext) + " menit lagi udahan mainnya, ya!";
        case 3:
            return "Belum istirahat? setelah jam 11 malam game otomatis berhenti ya.";
        case 4:
            return "dalam " + std::to_string(minutesToNext) + " menit game akan berhenti. Sampai jumpa besok!";
        default:
            return "Selamat Tidur :)";
    }
}

std::string ReminderText(int choice, int hours) {
    const std::string played = "Udah " + std::to_string(hours) + " jam nih mainnya! \n";
    switch (choice) {
        case 0:
            return played + "Stretching ringan dulu, yuk!";
        case 1:
            return "Saatnya stretching dan minum Brivanta-mu dulu!";
        case 2:
            return played + "Stretching dulu yuk!";
        case 3:
            return played + "Minum Brivanta-mu dulu, dong!";
        default:
            return played + "Jangan lupa gerakkan badanmu, ya!";
    }
}

/// Whole minutes in `span`, rounded up; never negative.
int MinutesRoundedUp(engine::TimeSpan span) {
    const std::int64_t ticks = span.Ticks();
    if (ticks <= 0) return 0;
    // Adding one tick less than a minute makes the integer division round up: 9 min 30 s gives 10,
    // and exactly 10 min stays 10.
    return static_cast<int>((ticks + engine::TimeSpan::kTicksPerMinute - 1) / engine::TimeSpan::kTicksPerMinute);
}

bool IsTimeOfDay(engine::TimeSpan t) {
    return t >= engine::TimeSpan::Zero() && t < engine::TimeSpan(24, 0, 0);
}

}  // namespace

bool EmakEmakBehaviour::IsGameScene(std::string_view sceneName) {
    // Works by exclusion, so a new scene counts as a game scene unless its name is added here.
    return sceneName != "Loading_Scene" && sceneName != "Login_Scene" && sceneName != "StartUp_Scene";
}

void EmakEmakBehaviour::Awake() {
    calendar_ = runtime().FindService<engine::Calendar>();
    if (calendar_ == nullptr) {
        runtime().log().Error("EmakEmakBehaviour: the runtime has no calendar; the play-time guard is off");
        return;
    }
    ValidateTimes();
    // Read once, so that the opening time and the warnings all lie on the same date.
    const engine::DateTime today = calendar_->Today();
    openServerDateTime = today + openServerTime;
    for (int k = 0; k < kWarningCount; ++k)
        warningDateTime[k] = today + warningTimeList[k];
}

// Faults are logged and the values kept. Equal neighbours pass; CheckTime then picks the later of
// the two.
void EmakEmakBehaviour::ValidateTimes() const {
    if (!IsTimeOfDay(openServerTime)) runtime().log().Error("EmakEmakBehaviour: openServerTime is not a time of day");
    for (int k = 0; k < kWarningCount; ++k) {
        if (!IsTimeOfDay(warningTimeList[k]))
            runtime().log().Error("EmakEmakBehaviour: warning time " + std::to_string(k) + " is not a time of day");
        if (k > 0 && warningTimeList[k] < warningTimeList[k - 1])
            runtime().log().Error("EmakEmakBehaviour: warning time " + std::to_string(k) +
                                  " comes before the one ahead of it; the warning times must ascend");
    }
}

void EmakEmakBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&EmakEmakBehaviour::OnInfoWindowResponse>(this),
                                                 DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

// Handler and notification must be the same pair as in OnEnable for the removal to match.
void EmakEmakBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&EmakEmakBehaviour::OnInfoWindowResponse>(this),
                                                    DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
}

void EmakEmakBehaviour::Start() {
    if (bypass || calendar_ == nullptr) return;
    StartRoutine(StartCheck(), "StartCheck");
    // NaN already fails the first comparison; isfinite also turns away infinity, a wait that would
    // never end.
    if (reminderTimer > 0 && std::isfinite(reminderTimer)) {
        StartRoutine(HourlyReminders(), "HourlyReminders");
    } else {
        runtime().log().Warning(
            "EmakEmakBehaviour: reminderTimer must be a positive number of seconds; "
            "no hourly reminders");
    }
}

void EmakEmakBehaviour::Update() {
    if (checkDueAt_ && runtime().time().time >= *checkDueAt_) {
        // Cleared before the call because CheckTime may store a new due time, which a later reset
        // would wipe out.
        checkDueAt_.reset();
        CheckTime();
    }
}

engine::Routine EmakEmakBehaviour::StartCheck() {
    co_await engine::NextFrame{};
    // With debug set only this first check is left out; the one at the end of HourWarning still
    // runs.
    if (!debug) CheckTime();
}

engine::Routine EmakEmakBehaviour::HourlyReminders() {
    // Tested only between waits. When the night warnings begin during a wait, HourWarning returns
    // at its own test and the loop ends after it.
    while (!warningSequenceStart) {
        co_await engine::WaitForSeconds(reminderTimer);
        HourWarning();
    }
}

void EmakEmakBehaviour::CheckTime() {
    if (calendar_ == nullptr) return;
    runtime().log().Info("Check time");
    // Each check decides the next one afresh, so checks never pile up.
    checkDueAt_.reset();
    const engine::DateTime now = calendar_->Now();

    if (now < openServerDateTime) {
        // The early morning borrows the last warning for its good-night text and window. No
        // recheck is set and warningSequenceStart is untouched, so the hourly routine goes on and
        // brings the next check.
        warnCounter = kLastWarning;
        WarningStep();
        return;
    }
    if (now < warningDateTime[0]) {
        // At 21:30 with the first warning at 22:00, away is 1800 and the recheck comes 1805 s
        // later. At 20:00 it is 7200, so nothing is scheduled and the check is left to
        // HourWarning.
        const double away = (warningDateTime[0] - now).TotalSeconds();
        if (away <= kLookAheadSeconds) ScheduleCheck(away + kFirstWarningSlack);
        return;
    }

    warningSequenceStart = true;
    warnCounter = 0;
    // The last match wins, which relies on ascending times. At 22:45 with the default list, k ends
    // at 2 (22:40); the next is 22:50, so nextWarningMinute is 5 and the recheck comes after 301
    // s.
    for (int k = 0; k < kWarningCount; ++k)
        if (now >= warningDateTime[k]) warnCounter = k;
    // The last warning has no successor; without this test the index below would run past the
    // array.
    if (warnCounter < kLastWarning) {
        const engine::TimeSpan delay = warningDateTime[warnCounter + 1] - now;
        nextWarningMinute = MinutesRoundedUp(delay);
        ScheduleCheck(delay.TotalSeconds() + kRecheckMargin);
    }
    // Comes after nextWarningMinute is set, since ShowWarning puts that number in the text.
    WarningStep();
}

void EmakEmakBehaviour::ScheduleCheck(double seconds) {
    checkDueAt_ = runtime().time().time + seconds;
}

void EmakEmakBehaviour::WarningStep() {
    if (InGameScene()) {
        ShowWarning();
        // Showing the current warning also settles an older one still waiting, so SceneChanged
        // does not repeat it.
        hasOfftimeWarning = false;
    } else {
        hasOfftimeWarning = true;
    }
}

void EmakEmakBehaviour::HourWarning() {
    if (warningSequenceStart) return;
    // Counted before the text is built, so the first reminder says 1, and a postponed one is
    // counted as well.
    ++hoursPass;
    if (InGameScene()) {
        ShowReminder();
        hasHourWarning = false;
    } else {
        hasHourWarning = true;
    }
    // Runs whether the reminder was shown or postponed, because this is the regular look at the
    // clock while no recheck is pending.
    CheckTime();
}

void EmakEmakBehaviour::SceneChanged() {
    if (!InGameScene()) return;
    // Both flags can be set at once; the reminder goes first, so the warning is the last window
    // asked for. Clearing each flag keeps later scene changes from showing it again.
    if (hasHourWarning) {
        ShowReminder();
        hasHourWarning = false;
    }
    if (hasOfftimeWarning) {
        ShowWarning();
        hasOfftimeWarning = false;
    }
}

void EmakEmakBehaviour::ShowWarning() {
    // The window id decides what OK does: only the good-night id makes OnInfoWindowResponse quit.
    const int windowID = warnCounter >= kLastWarning ? kGoodNightWindowID : kWarningWindowID;
    PauseAndShow(windowID, WarningText(warnCounter, nextWarningMinute, calendar_->Now()));
}

void EmakEmakBehaviour::ShowReminder() {
    PauseAndShow(kWarningWindowID, ReminderText(RandomSource().Range(0, kReminderTexts), hoursPass));
}

void EmakEmakBehaviour::PauseAndShow(int windowID, std::string text) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_PAUSE_BUTTON, this);
    infoWindow.ShowInfoWindow(windowID, kCharImage, std::move(text), "OK", false);
}

bool EmakEmakBehaviour::InGameScene() const {
    return IsGameScene(runtime().activeScene().name);
}

engine::Random& EmakEmakBehaviour::RandomSource() {
    if (auto* random = runtime().FindService<engine::Random>()) return *random;
    return ownRandom_;
}

void EmakEmakBehaviour::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* answer = e.TryGet<DvIntPair>();
    // A payload that is not an int pair gives null and skips the quit, but the window is still
    // hidden below.
    if (answer != nullptr && answer->first == kGoodNightWindowID && answer->second == 0) {
        if (auto* device = runtime().FindService<engine::Device>())
            device->Quit();
        else
            runtime().log().Error("EmakEmakBehaviour: the runtime has no device to quit");
    }
    infoWindow.HideInfoWindow();
}

}  // namespace vexor
