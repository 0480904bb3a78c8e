#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_operation.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class AssetCatalogue;
class GameObject;
}  // namespace engine

namespace vexor {

class SpawnerObject;

/// Put on every instance a `SpawnerObject` spawns: tells the spawner when the instance is destroyed, however that
/// happens. A spawner that goes first detaches itself, so a late destruction calls nothing.
class NotifyOnDestroy : public engine::Component {
public:
    std::string reference;
    SpawnerObject* spawner = nullptr;

protected:
    void OnDestroy() override;
};

/// Spawns catalogue templates by reference with reference counting. The first spawn of a reference loads its asset
/// and keeps the load handle; spawns asked for while that load runs are queued and made once it completes. Every
/// instance carries a `NotifyOnDestroy`; when the last instance of a reference goes, the load handle is released and
/// forgotten, so the next spawn loads the asset anew.
class SpawnerObject : public engine::Component {
public:
    /// Catalogue keys of the templates, set in the scene.
    std::vector<std::string> characterRefrences;
    /// Told of each new instance: the AR view keeps it as its current spawned object (and destroys it when its image
    /// is lost).
    std::function<void(engine::GameObject*)> recordSpawned;

    std::map<std::string, std::vector<engine::GameObject*>, std::less<>> spawnedObjects;
    std::map<std::string, std::deque<engine::Vec3>, std::less<>> queuedSpawnRequests;
    std::map<std::string, std::shared_ptr<engine::LoadAssetOperation>, std::less<>> asyncOperationHandles;

    /// Spawns one instance of reference `index`; an index out of range is ignored, an invalid key logged.
    void Spawn(int index);
    /// Called by the destroyed instance's notifier: releases the instance and drops it from its reference's list.
    void Remove(const std::string& reference, NotifyOnDestroy* obj);

protected:
    void OnDestroy() override;

private:
    engine::Routine LoadThenSpawn(std::string reference, std::shared_ptr<engine::LoadAssetOperation> op);
    void SpawnFromLoaded(const std::string& reference, engine::Vec3 position);
    engine::Routine AwaitInstance(std::string reference, std::shared_ptr<engine::InstantiateOperation> op);
    engine::AssetCatalogue* Catalogue() const;
};

}  // namespace vexor
