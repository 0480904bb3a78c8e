#pragma once

#include "engine/core/component.h"

namespace vexor {

class SpawnerObject;

/// A control's handler that spawns one of the scene spawner's first five references, drawn at random.
class SpawnerAsset : public engine::Component {
public:
    static constexpr int kReferenceCount = 5;

    /// Found in the scene when it starts, unless configured.
    SpawnerObject* spawner = nullptr;
    /// The index drawn last; -1 before the first draw.
    int spawnIndex = -1;

    /// Draws an index from 0 to 4 inclusive (the runtime's `Random`), remembers it and spawns it.
    void SetObjectToSpawn();

protected:
    void Start() override;
};

}  // namespace vexor
