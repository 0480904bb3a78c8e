#pragma once

#include "engine/core/component.h"
#include "game/racing/class_event.h"
#include "game/racing/racing_types.h"

namespace engine {
class UIText;
}

namespace vexor {

/// The race's optional time limit. The objectives set it through `OnSetTime` when they start; crash targets add to
/// it through `OnAdjustTime`. Once started and finite, the remaining time runs down each frame to 0, then it is over.
class TimeManager : public engine::Component {
public:
    static inline ClassEvent<float, bool, GameMode> OnSetTime;
    static inline ClassEvent<float> OnAdjustTime;

    bool IsFinite = false;
    float TotalTime = 0;
    float TimeRemaining = 0;
    bool IsOver = false;
    bool raceStarted = false;

    void StartRace() { raceStarted = true; }
    void StopRace() { raceStarted = false; }
    void SetTime(float time, bool isFinite, GameMode gameMode);
    void AdjustTime(float delta) { TimeRemaining += delta; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

/// The time limit's label: hidden without a limit, else the whole seconds left (rounded up) as "m:ss".
class TimerHUDManager : public engine::Component {
public:
    engine::UIText* timerText = nullptr;
    TimeManager* timeManager = nullptr;

    /// "{0}:{1:00}" of the whole seconds `seconds` rounds up to.
    static std::string Format(float seconds);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vexor
