#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"

namespace engine {
class Animator;
}

namespace vexor {

/// The arm indicator: while enabled it follows VEXORPUMPUP_CHANGEUI_STATE (0 none, 1 right, 2 left, 3 both) into
/// the animator's integer "angkatState". `state` keeps the last one for readers of the UI state.
class VexorPumpUpUIController : public engine::Component {
public:
    engine::Animator* uiAnimator = nullptr;
    int state = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnState(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
