#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/racing/class_event.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

/// One line of the lap times: a title and a time. An empty text hides the line, any other text shows it.
class TimeDisplayItem : public engine::Component {
public:
    engine::UIText* title = nullptr;
    engine::UIText* display = nullptr;

    void SetTitle(const std::string& text);
    void SetText(const std::string& text);
};

/// The lap times panel. The first pass of the start line starts the lap clock; each later pass records a lap. When
/// every lap is recorded it posts RACING_UPDATE_TIME with the total race time: from the start signal (`OnRaceStart`)
/// when there was one, else from the first pass of the line.
class TimeDisplay : public engine::Component {
public:
    static inline ClassEvent<> OnUpdateLap;
    static inline ClassEvent<int> OnSetLaps;
    /// Raised by the race flow when the karts may drive.
    static inline ClassEvent<> OnRaceStart;

    // Configured.
    TimeDisplayItem* currentLapText = nullptr;
    /// Template of a lap line, instantiated under `finishedLapsParent`.
    std::string timeDisplayItem = "TimeDisplayItem";
    engine::GameObject* finishedLapsParent = nullptr;

    // Run time.
    std::vector<float> finishedLapTimes;
    float currentLapStartTime = 0;
    std::vector<TimeDisplayItem*> lapTimesText;
    bool lapsOver = false;
    /// Game time of the start signal; negative until it comes.
    float raceStartTime = -1;

    /// "m:ss:hh" of `t` seconds.
    static std::string GetTimeString(float t);
    void UpdateLap();
    void SetLaps(int laps);
    float TotalRaceTime() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Now() const;
};

}  // namespace vexor
