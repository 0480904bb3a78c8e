#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class UIText;
}

namespace vexor {

/// The hill race's elapsed time: runs from the first RACING_START (the car posts it every frame it takes input)
/// and stops for good at RACING_RESULT; the label shows whole minutes and seconds, "00:00" before the start.
class TimerProgress : public engine::Component {
public:
    // Configured.
    engine::UIText* timeText = nullptr;

    // Run-time.
    float startTime = 0;
    bool timerIsRunning = false;
    bool stopped = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Observe(bool add);
    void OnRacingStart(DvSender sender, const DvPayload& e);
    void OnRacingResult(DvSender sender, const DvPayload& e);
    void Show();
};

}  // namespace vexor
