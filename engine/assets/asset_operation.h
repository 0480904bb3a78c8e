#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

class GameObject;
class AssetCatalogue;

enum class AssetOperationStatus { InProgress, Succeeded, Failed };

const char* ToString(AssetOperationStatus status);

/// The handle of one catalogue operation, for routines: `co_await WaitForOperation(op)`.
///
/// It becomes done from the catalogue's frame step, on the main thread, never inside the call that started it.
/// `progress()` runs from 0 to 1 and never goes backwards; it is 1 once the operation succeeded. A failed operation
/// keeps the progress it had and says why in `error()`.
class AssetOperation {
public:
    virtual ~AssetOperation() = default;

    bool IsDone() const { return status_ != AssetOperationStatus::InProgress; }
    bool Succeeded() const { return status_ == AssetOperationStatus::Succeeded; }
    AssetOperationStatus status() const { return status_; }
    const std::string& error() const { return error_; }
    float progress() const { return progress_; }
    /// Released through `AssetCatalogue::Release` (or `ReleaseInstance`): it holds no asset any more.
    bool IsReleased() const { return released_; }

private:
    friend class AssetCatalogue;
    void SetProgress(float p) { progress_ = std::max(progress_, std::clamp(p, 0.0f, 1.0f)); }
    void Succeed() {
        progress_ = 1;
        status_ = AssetOperationStatus::Succeeded;
    }
    void Fail(std::string error) {
        error_ = std::move(error);
        status_ = AssetOperationStatus::Failed;
    }

    AssetOperationStatus status_ = AssetOperationStatus::InProgress;
    std::string error_;
    float progress_ = 0;
    bool released_ = false;
};

/// Loading or adding a catalogue.
class CatalogueOperation : public AssetOperation {
public:
    /// The labels the catalogue brought, in its order.
    const std::vector<std::string>& labels() const { return labels_; }

private:
    friend class AssetCatalogue;
    std::vector<std::string> labels_;
};

/// The bytes a label still needs to download: its files that are not in the local cache, each counted once.
class DownloadSizeOperation : public AssetOperation {
public:
    std::uint64_t bytes() const { return bytes_; }

private:
    friend class AssetCatalogue;
    std::uint64_t bytes_ = 0;
};

/// Downloading a label's missing files into the local cache.
class DownloadOperation : public AssetOperation {
public:
    std::uint64_t totalBytes() const { return totalBytes_; }
    std::uint64_t downloadedBytes() const { return downloadedBytes_; }

private:
    friend class AssetCatalogue;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t downloadedBytes_ = 0;
};

/// One asset of a label, as a bulk load hands it out.
struct LoadedAsset {
    std::string name;
    Asset asset;
};

/// Loading every asset of a label; `assets()` holds them in catalogue order once it succeeded.
class LoadAssetsOperation : public AssetOperation {
public:
    const std::string& label() const { return label_; }
    const std::vector<LoadedAsset>& assets() const { return assets_; }

private:
    friend class AssetCatalogue;
    std::string label_;
    std::vector<LoadedAsset> assets_;
};

/// Loading one asset by key.
class LoadAssetOperation : public AssetOperation {
public:
    const std::string& key() const { return key_; }
    const Asset& asset() const { return asset_; }

private:
    friend class AssetCatalogue;
    std::string key_;
    Asset asset_;
};

/// Building an object from a template asset.
class InstantiateOperation : public AssetOperation {
public:
    const std::string& key() const { return key_; }
    /// The new object's root, or null when it failed (or was released and destroyed since).
    GameObject* instance() const { return instance_; }
    /// The template the object was built from; its `data` is the JSON the content gave it.
    const ObjectTemplate* objectTemplate() const { return asset_.As<ObjectTemplate>(); }

private:
    friend class AssetCatalogue;
    std::string key_;
    Asset asset_;
    GameObject* instance_ = nullptr;
};

}  // namespace engine
