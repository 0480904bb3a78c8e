#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/platform/date_time.h"
#include "engine/platform/time_span.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class Calendar;
}

namespace vexor {

/// The play-time guard: lives with the game master for the whole run. While the player plays it shows a friendly
/// reminder every `reminderTimer` seconds; from the first night warning time on it shows a countdown of warnings;
/// at the last one, and at any time before the morning opening time, it says good night and its OK closes the app.
/// Each message posts UIBUTTON_PAUSE_BUTTON (no payload) first, so the running game pauses.
///
/// Time of day comes from the runtime's `engine::Calendar`; delays run in game time, so a paused game (time scale
/// 0) holds the pending checks and reminders too. The configured times become date-times once, on the date the
/// guard wakes: a run that crosses midnight keeps the previous day's times.
///
/// A message due outside a game scene (the start-up, login and loading scenes) waits, and `SceneChanged` shows it
/// in the next game scene. Windows: one button "OK", picture 1, no close button; id 9999 for the good night, 0 for
/// everything else.
///
/// While enabled it hides the information window on every INFOWINDOW_BUTTON_RESPONSE, whoever asked the question
/// (the windows rely on it: they never close themselves on an answer), `bypass` or not; button A of window 9999
/// first asks the device to quit.
class EmakEmakBehaviour : public engine::Component {
public:
    static constexpr int kWarningCount = 6;
    static constexpr int kLastWarning = kWarningCount - 1;
    static constexpr int kWarningWindowID = 0;
    static constexpr int kGoodNightWindowID = 9999;
    static constexpr int kCharImage = 1;

    // Configured.
    bool debug = false;   ///< Skip the first time check at start.
    bool bypass = false;  ///< The guard shows nothing, ever.
    /// Seconds of game time between hourly reminders; 0 or less turns them off (logged at start).
    float reminderTimer = 3600.0f;
    /// Night warning times of day, ascending: warning k is shown from time k on; the last one stops the app.
    std::array<engine::TimeSpan, kWarningCount> warningTimeList{
        engine::TimeSpan(22, 0, 0),  engine::TimeSpan(22, 30, 0), engine::TimeSpan(22, 40, 0),
        engine::TimeSpan(22, 50, 0), engine::TimeSpan(22, 55, 0), engine::TimeSpan(23, 0, 0),
    };
    /// Morning opening time of day: before it the app only says good night.
    engine::TimeSpan openServerTime{6, 0, 0};

    // Run-time state.
    engine::DateTime openServerDateTime;
    std::array<engine::DateTime, kWarningCount> warningDateTime{};
    int hoursPass = 0;    ///< Reminders shown or waiting so far.
    int warnCounter = 0;  ///< The current night warning, 0 to 5.
    bool hasHourWarning = false;
    bool hasOfftimeWarning = false;
    bool warningSequenceStart = false;  ///< Night warnings have begun: no more hourly reminders.
    int nextWarningMinute = 0;          ///< Minutes to the next night warning, rounded up.
    InformationWindowClient infoWindow{this};

    /// Called by the game master after every scene load except the loading scene: shows a waiting reminder and a
    /// waiting warning in a game scene; nothing in the start-up, login and loading scenes.
    void SceneChanged();

    /// Looks at the clock (log "Check time"): good night before the opening time; before the first warning time, a
    /// recheck 5 s after it when it is at most an hour away; otherwise the night warnings begin and the one due now
    /// is shown, with a recheck (and `nextWarningMinute`) for the next one, one second after its time. A check
    /// replaces any check still pending.
    void CheckTime();

    /// Any scene other than "Loading_Scene", "Login_Scene" and "StartUp_Scene".
    static bool IsGameScene(std::string_view sceneName);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine StartCheck();
    engine::Routine HourlyReminders();
    void HourWarning();
    void WarningStep();
    void ShowWarning();
    void ShowReminder();
    void PauseAndShow(int windowID, std::string text);
    void ScheduleCheck(double seconds);
    bool InGameScene() const;
    engine::Random& RandomSource();
    void ValidateTimes() const;

    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);

    const engine::Calendar* calendar_ = nullptr;  ///< Null when the runtime has none: the guard stays off.
    std::optional<double> checkDueAt_;            ///< Game time of the pending check.
    engine::Random ownRandom_;                    ///< Used only when the runtime offers no `engine::Random`.
};

}  // namespace vexor
