/*
 * Times the laps of a race and shows them on a panel. Static events drive it: SetLaps creates one
 * hidden line per lap, the start signal stamps the race's start, and each pass of the line goes
 * through UpdateLap. The number of lines also serves as the lap count, so SetLaps has to come
 * before the laps are driven.
 */
#include "game/racing/time_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void TimeDisplayItem::SetTitle(const std::string& text) {
    if (title) title->SetText(text);
}

void TimeDisplayItem::SetText(const std::string& text) {
    if (display) display->SetText(text);
    gameObject().SetActive(!text.empty());
}

std::string TimeDisplay::GetTimeString(float t) {
    const int whole = static_cast<int>(std::floor(t));
    // Capped at 99 because 99.7 would round to 100 and print three digits. For example, 75.5
    // seconds reads "1:15:50".
    const float hundredths = std::min(std::fmod(t * 100.0f, 100.0f), 99.0f);
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02ld", whole / 60, whole % 60, std::lround(hundredths));
    return text;
}

float TimeDisplay::Now() const {
    return static_cast<float>(runtime().time().time);
}

void TimeDisplay::Awake() {
    if (currentLapText) {
        currentLapText->SetText("");
        currentLapText->SetTitle("Current:");
    }
}

void TimeDisplay::OnEnable() {
    // The events are static and the handlers capture `this`, so OnDisable must remove them again
    // under the same key.
    OnUpdateLap.Add(this, [this] { UpdateLap(); });
    OnSetLaps.Add(this, [this](int laps) { SetLaps(laps); });
    OnRaceStart.Add(this, [this] { raceStartTime = Now(); });
}

void TimeDisplay::OnDisable() {
    OnUpdateLap.Remove(this);
    OnSetLaps.Remove(this);
    OnRaceStart.Remove(this);
}

void TimeDisplay::SetLaps(int laps) {
    // Lines are appended, so a second call adds to the lap count. A missing template stops the
    // loop at the first failure.
    for (int i = 0; i < laps; ++i) {
        engine::GameObject* item = runtime().HasTemplate(timeDisplayItem)
                                       ? runtime().Instantiate(timeDisplayItem, {}, {}, finishedLapsParent)
                                       : nullptr;
        auto* line = item ? item->GetComponent<TimeDisplayItem>() : nullptr;
        if (!line) {
            runtime().log().Error("TimeDisplay: the lap line template '" + timeDisplayItem +
                                  "' has no TimeDisplayItem");
            return;
        }
        line->SetText("");
        lapTimesText.push_back(line);
    }
}

// With two lines and passes at 10, 40 and 75 seconds, the first starts the clock, the next two
// record 30 and 35, and the last ends the race.
void TimeDisplay::UpdateLap() {
    if (lapsOver) return;
    const float now = Now();
    if (currentLapStartTime == 0) {
        currentLapStartTime = now;
        return;
    }
    finishedLapTimes.push_back(now - currentLapStartTime);
    currentLapStartTime = now;
    const std::size_t lap = finishedLapTimes.size();
    if (lap <= lapTimesText.size()) {
        TimeDisplayItem* line = lapTimesText[lap - 1];
        line->SetTitle("Lap " + std::to_string(lap) + ":");
        line->SetText(GetTimeString(finishedLapTimes.back()));
    }
    if (lap == lapTimesText.size()) {
        lapsOver = true;
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::RACING_UPDATE_TIME, this,
                                                          DvPayload(TotalRaceTime()));
    }
}

float TimeDisplay::TotalRaceTime() const {
    float laps = 0;
    for (float t : finishedLapTimes)
        laps += t;
    // After a start signal at 8, a last pass at 75 gives 67; without one, the laps add up to 65.
    // The first form keeps growing if it is asked later.
    if (raceStartTime < 0) return laps;
    return Now() - raceStartTime;
}

void TimeDisplay::Update() {
    if (!currentLapText || currentLapStartTime == 0 || lapsOver) return;
    const float t = Now() - currentLapStartTime;
    currentLapText->SetText(t < 0.01f ? "0:00" : GetTimeString(t));
}

}  // namespace vexor
