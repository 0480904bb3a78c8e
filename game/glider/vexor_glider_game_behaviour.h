#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Transform;
}

namespace vexor {

/// The glider game's pace: VEXORGLIDER_GAME_START sets the scenery scrolling at `scrollSpeed`
/// (VEXORGLIDER_SET_SCROLL_SPEED), a pause stops it and resuming sets it going again. The end of a flight changes
/// nothing here.
class VexorGliderGameBehaviour : public engine::Component {
public:
    // Configured.
    engine::Transform* vexorGliderObject = nullptr;
    float scrollSpeed = 4.0f;

    // Run-time.
    engine::Vec2 defaultGliderPosition;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Observe(bool add);
    void OnStart(DvSender sender, const DvPayload& e);
    void OnPaused(DvSender sender, const DvPayload& e);
    void OnEnd(DvSender sender, const DvPayload& e);
    void SetScrollSpeed(float speed);
};

}  // namespace vexor
