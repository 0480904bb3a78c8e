#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class ObjectPool;
}

namespace vexor {

/// Fills its pools when enabled and empties them when disabled, so a scene section comes up with fresh copies.
class PoolInitializer : public engine::Component {
public:
    /// Where the copies go; its own object when none is set.
    engine::GameObject* parent = nullptr;
    std::vector<engine::ObjectPool*> pools;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vexor
