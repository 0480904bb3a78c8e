#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace vexor {

/// A game's pause window: follows PAUSEWINDOW_STATE_UPDATE (1 show, 0 hide) with `window`'s active flag and the
/// animator's integer "PauseState", when there is one.
class PauseWindowBehaviour : public engine::Component {
public:
    engine::GameObject* window = nullptr;
    engine::Animator* animator = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnState(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
