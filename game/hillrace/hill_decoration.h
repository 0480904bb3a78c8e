#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/tween.h"

namespace vexor {

/// A decoration of the side view that drifts and spins for ever: when it wakes it draws its direction per axis
/// between `minDirection` and `maxDirection` (units a second), then moves by it and turns `spinSpeed` degrees a
/// second about `spinAxis`, on game time.
class DriftingDecoration : public engine::Component {
public:
    // Configured.
    engine::Vec3 minDirection{-0.5f, -0.1f, 0};
    engine::Vec3 maxDirection{0.5f, 0.1f, 0};
    engine::Vec3 spinAxis{0, 0, 1};
    float spinSpeed = 20;

    // Run-time.
    engine::Vec3 direction;

protected:
    void Start() override;
    void Update() override;
};

/// A decoration that bounces for ever: 2 units down and back, 1 s each way (ping-pong), from where it stands when
/// it is enabled.
class BouncingItem : public engine::Component {
public:
    static constexpr float kDistance = 2;
    static constexpr float kSeconds = 1;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vec3 home_;
    engine::TweenHandle bounce_;
};

}  // namespace vexor
