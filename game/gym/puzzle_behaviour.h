#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace vexor {

class piceseScript;

/// One chain-reaction layout: its fixed start and end pieces and the movable pieces, in tray order.
class PuzzleBehaviour : public engine::Component {
public:
    engine::GameObject* startPoint = nullptr;
    engine::GameObject* endPoint = nullptr;
    std::vector<piceseScript*> puzzlePiece;
};

}  // namespace vexor
