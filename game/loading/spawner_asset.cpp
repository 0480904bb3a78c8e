/*
 * Each press draws an index, keeps it in `spawnIndex` even when no spawner is there, and passes it
 * to the spawner configured or found at start.
 */
#include "game/loading/spawner_asset.h"

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "game/loading/spawner_object.h"

namespace vexor {

void SpawnerAsset::Start() {
    if (!spawner) spawner = runtime().FindObjectOfType<SpawnerObject>();
}

void SpawnerAsset::SetObjectToSpawn() {
    auto* random = runtime().FindService<engine::Random>();
    // Without a random service the first reference is used.
    spawnIndex = random ? random->Range(0, kReferenceCount) : 0;
    if (!spawner) {
        runtime().log().Warning("spawner asset: the scene has no SpawnerObject to spawn with");
        return;
    }
    spawner->Spawn(spawnIndex);
}

}  // namespace vexor
