#pragma once

#include "engine/core/component.h"

namespace engine {

/// Which local axis a turntable turns its object about.
enum class TurnAxis { Vertical, Horizontal, Depth };

/// Turns its object about one local axis at a steady pace, for models shown on a menu: each time it is enabled the
/// object's local rotation is reset and the turn starts over. Runs on game time.
class Turntable : public Component {
public:
    TurnAxis axis = TurnAxis::Vertical;
    /// Seconds for one whole turn; 0 or less stands still.
    float secondsPerTurn = 7;

    /// Degrees turned since the last reset, 0 up to 360.
    float angle() const { return angle_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    float angle_ = 0;
};

}  // namespace engine
