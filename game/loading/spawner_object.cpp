/*
 * Loads an asset once per reference and instantiates it for each request. `Spawn` begins a load,
 * queues behind a running one or goes straight to `SpawnFromLoaded`; `AwaitInstance` then lists
 * the finished instance and attaches its notifier. When the instance is destroyed, the notifier
 * leads back to `Remove`, which gives up the load handle once the list is empty. The three maps
 * share the reference string as key.
 */
#include "game/loading/spawner_object.h"

#include <algorithm>

#include "engine/assets/asset_catalogue.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace vexor {

void NotifyOnDestroy::OnDestroy() {
    // The pointer is cleared before the call, so the spawner hears of an instance at most once.
    if (SpawnerObject* owner = std::exchange(spawner, nullptr)) owner->Remove(reference, this);
}

engine::AssetCatalogue* SpawnerObject::Catalogue() const {
    return runtime().FindService<engine::AssetCatalogue>();
}

void SpawnerObject::Spawn(int index) {
    if (index < 0 || index >= static_cast<int>(characterRefrences.size())) return;
    const std::string reference = characterRefrences[static_cast<std::size_t>(index)];
    engine::AssetCatalogue* catalogue = Catalogue();
    if (!catalogue || !catalogue->IsValidKey(reference)) {
        runtime().log().Info("Invalid Key " + reference);
        return;
    }
    // A stored handle means a load has already begun, so this request must not start another;
    // while it runs, the position waits for `LoadThenSpawn`.
    const auto handle = asyncOperationHandles.find(reference);
    if (handle != asyncOperationHandles.end()) {
        if (handle->second->IsDone())
            SpawnFromLoaded(reference, engine::Vec3::Zero());
        else
            queuedSpawnRequests[reference].push_back(engine::Vec3::Zero());
        return;
    }
    auto op = catalogue->LoadAsset(reference);
    // Stored before the routine starts, so that a second request for the reference finds the load.
    asyncOperationHandles[reference] = op;
    StartRoutine(LoadThenSpawn(reference, op));
}

// Both coroutines take their arguments by value: they outlive the call that starts them, and a
// reference to the caller's local string would dangle after the first wait.
engine::Routine SpawnerObject::LoadThenSpawn(std::string reference, std::shared_ptr<engine::LoadAssetOperation> op) {
    co_await engine::WaitForOperation(op);
    // The request that began the load was never queued and is served here. With three requests
    // during one load, this line makes one instance and the loop the other two, in order of
    // arrival.
    SpawnFromLoaded(reference, engine::Vec3::Zero());
    auto queue = queuedSpawnRequests.find(reference);
    while (queue != queuedSpawnRequests.end() && !queue->second.empty()) {
        const engine::Vec3 position = queue->second.front();
        queue->second.pop_front();
        SpawnFromLoaded(reference, position);
    }
}

void SpawnerObject::SpawnFromLoaded(const std::string& reference, engine::Vec3 position) {
    engine::AssetCatalogue* catalogue = Catalogue();
    if (!catalogue) return;
    // A failed load is not reported beyond the catalogue's own status; the instantiation then fails the same way.
    StartRoutine(AwaitInstance(reference, catalogue->InstantiateAsync(reference, position)));
}

engine::Routine SpawnerObject::AwaitInstance(std::string reference, std::shared_ptr<engine::InstantiateOperation> op) {
    co_await engine::WaitForOperation(op);
    engine::GameObject* instance = op->instance();
    // A failed instantiation is never listed and gets no notifier, so it doesn't count towards
    // keeping the asset loaded.
    if (!instance) co_return;
    spawnedObjects[reference].push_back(instance);
    auto* notifier = instance->AddComponent<NotifyOnDestroy>();
    notifier->reference = reference;
    notifier->spawner = this;
    if (recordSpawned) recordSpawned(instance);
    runtime().log().Info("SPAWNED NAME = " + instance->name());
}

void SpawnerObject::Remove(const std::string& reference, NotifyOnDestroy* obj) {
    engine::AssetCatalogue* catalogue = Catalogue();
    engine::GameObject* instance = &obj->gameObject();
    if (catalogue) catalogue->ReleaseInstance(instance);
    const auto list = spawnedObjects.find(reference);
    if (list == spawnedObjects.end()) return;
    // With two instances listed, the first removal leaves one and returns below; the second
    // empties the list and goes on to release the handle.
    std::erase(list->second, instance);
    if (!list->second.empty()) return;
    runtime().log().Info("Remove All " + reference);
    const auto handle = asyncOperationHandles.find(reference);
    if (handle != asyncOperationHandles.end()) {
        if (catalogue && !handle->second->IsReleased()) catalogue->Release(handle->second);
        asyncOperationHandles.erase(handle);
    }
}

void SpawnerObject::OnDestroy() {
    // Notifiers are detached first, since their instances can outlive this spawner and would call
    // into a dead object. The owner check leaves another spawner's notifier alone.
    for (auto& [reference, instances] : spawnedObjects)
        for (engine::GameObject* instance : instances)
            if (!instance->IsDestroyed())
                for (auto* notifier : instance->GetComponents<NotifyOnDestroy>())
                    if (notifier->spawner == this) notifier->spawner = nullptr;
    if (engine::AssetCatalogue* catalogue = Catalogue())
        for (auto& [reference, handle] : asyncOperationHandles)
            if (!handle->IsReleased()) catalogue->Release(handle);
    asyncOperationHandles.clear();
}

}  // namespace vexor
