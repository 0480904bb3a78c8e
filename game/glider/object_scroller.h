#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Rigidbody2D;
}

namespace vexor {

/// A piece of scenery that moves left at the game's scroll speed (VEXORGLIDER_SET_SCROLL_SPEED), a parallax
/// background at a quarter of it, through its kinematic body. VEXORGLIDER_GAME_RESET stops it and puts it back
/// where the scene placed it, so a new flight starts on the course from its beginning rather than inside the
/// obstacle the last one hit.
class ObjectScroller : public engine::Component {
public:
    static constexpr float kParallaxFactor = 0.25f;

    // Configured.
    bool isParalaxBG = false;
    engine::Rigidbody2D* rbody = nullptr;

    // Run-time.
    engine::Vec3 startPosition;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Observe(bool add);
    void OnScrollSpeed(DvSender sender, const DvPayload& e);
    void OnReset(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
