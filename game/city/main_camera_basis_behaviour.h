#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/city/city_types.h"

namespace vexor {

/// On the main camera: each physics step posts HACKNSLASH_BROADCAST_MAINCAMERA_TRANS with the camera's forward and
/// right vectors (one record reused for every post), which the player moves by.
class MainCameraBasisBehaviour : public engine::Component {
protected:
    void FixedUpdate() override;

private:
    std::shared_ptr<CameraBasisData> basis_ = std::make_shared<CameraBasisData>();
};

}  // namespace vexor
