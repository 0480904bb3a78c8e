#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/input/virtual_axes.h"

namespace vexor {

/// An on-screen pedal: held down (a finger on it), it pushes the horizontal axis by `value` (1 the gas pedal,
/// -1 the brake and reverse). Letting go anywhere, or the pedal going away, releases it.
class HillPedal : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // Configured.
    float value = 1;

    // Run-time.
    bool held = false;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

protected:
    void OnDisable() override;
};

/// The hill race's input axes while enabled: "Horizontal" is the sum of the held pedals, clamped to -1..1; every
/// other axis reads 0.
class HillPedalInput : public engine::Component, public engine::IAxisSource {
public:
    // Configured.
    std::vector<HillPedal*> pedals;

    float GetAxis(std::string_view axisName) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vexor
