#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_decoder.h"
#include "engine/assets/asset_operation.h"
#include "engine/assets/content_source.h"
#include "engine/core/math.h"
#include "engine/web/http_client.h"

namespace engine {

class GameObject;
class Runtime;

struct AssetCatalogueSettings {
    /// The local cache; empty: "asset_cache" in the private folder of the runtime's `DataFolders` service, looked up
    /// when the catalogue is initialised.
    std::filesystem::path cacheFolder;
    /// Limits of the sources files come from (folder read budget, HTTP timeouts, certificate authorities).
    ContentSourceSettings sources;
    /// Limits of the HTTP client that reads remote catalogue files.
    HttpSettings http;
    /// Files downloaded at the same time.
    int maxParallelDownloads = 4;
    /// File bytes decoded per frame over all loads; at least one asset is decoded per frame whatever its size.
    std::size_t decodeBytesPerFrame = 16 * 1024 * 1024;
};

/// The content catalogue: labelled groups of assets from one or more built catalogues (local folders or HTTP(S)
/// servers), a local cache of their files, and the loaded assets with reference counts.
///
/// Added to the runtime as a service (`runtime.AddService<AssetCatalogue>(runtime, settings)`). Every operation
/// returns at once with an operation object that becomes done from the catalogue's BeforeUpdate frame hook, on the
/// main thread: nothing completes, and no callback runs, inside the call that started it or on another thread.
///
/// Files: a label's files are downloaded (streamed into a temporary file while hashed, checked against the
/// catalogue's SHA-256, renamed into the cache) by `DownloadDependencies`; loads fetch whatever is still missing the
/// same way before decoding. Every file is checked against its hash again when it is loaded; a file that fails a check
/// is removed and the operation fails, so a damaged or tampered file is never loaded.
///
/// Names: several labels may hold an asset of the same name; the catalogue keeps them all, and a bulk load of a
/// label hands out that label's own. A look-up by key (`LoadAsset`, `InstantiateAsync`, `IsValidKey`) takes the
/// first asset of that name in catalogue order: labels in the order of their catalogue file, catalogues in the order
/// they were loaded.
///
/// Reference counting: each loaded asset is decoded once and shared; every successful load holds one reference to
/// each asset it handed out, until `Release` (a bulk load, a single load) or `ReleaseInstance` (an instance, also when
/// it is destroyed any other way). An asset whose last reference goes is dropped from the catalogue; values already
/// handed out stay valid for as long as their holders keep them.
class AssetCatalogue {
public:
    using AssetCallback = std::function<void(const std::string& name, const Asset& asset)>;

    explicit AssetCatalogue(Runtime& runtime, AssetCatalogueSettings settings = {});
    ~AssetCatalogue();
    AssetCatalogue(const AssetCatalogue&) = delete;
    AssetCatalogue& operator=(const AssetCatalogue&) = delete;

    /// Prepares the local cache (creating it, removing the temporary files of an interrupted download) and, when
    /// `location` is given, loads the catalogue there as `LoadCatalogue` does. Calling it again is harmless.
    std::shared_ptr<CatalogueOperation> Initialize(std::string location = {});
    /// Loads a built catalogue from a folder path, a "file://" address or an HTTP(S) base address (see
    /// `OpenContentSource`) and adds its labels after those already known. Loading a location again replaces what it
    /// brought before, in place. A catalogue that cannot be read or fails its checks changes nothing.
    std::shared_ptr<CatalogueOperation> LoadCatalogue(std::string location);
    bool IsInitialized() const;
    /// Some catalogue asked for by `Initialize` or `LoadCatalogue` is still being read.
    bool IsLoadingCatalogue() const;

    /// The bytes `label` still needs to download (its files missing from the cache, each counted once): 0 when all
    /// are cached. Fails for a label no loaded catalogue has.
    std::shared_ptr<DownloadSizeOperation> GetDownloadSize(std::string label);
    /// Downloads the label's missing files. Progress is the share of those bytes that arrived. Every file is tried;
    /// the operation fails when any of them failed, naming the first failure.
    std::shared_ptr<DownloadOperation> DownloadDependencies(std::string label);
    /// Loads every asset of `label` in catalogue order, calling `perAsset` with each one's name and value as it is
    /// decoded (from the frame hook). Fails at the first asset that cannot be had; the assets called back before then
    /// are released with it.
    std::shared_ptr<LoadAssetsOperation> LoadAssets(std::string label, AssetCallback perAsset = {});
    /// Loads the first asset named `key` (see Names above).
    std::shared_ptr<LoadAssetOperation> LoadAsset(std::string key);
    /// Loads the template asset `key` and builds its object at the pose, under `parent` when given (and still alive
    /// then), named `instanceName` when not empty. Fails for an asset that is not a template, or a template name the
    /// runtime does not know.
    std::shared_ptr<InstantiateOperation> InstantiateAsync(std::string key, Vec3 position = {}, Quat rotation = {},
                                                           GameObject* parent = nullptr, std::string instanceName = {});
    /// Gives back what an operation holds: a pending operation is stopped (it fails as released), a bulk or single
    /// load drops its references, an instantiation destroys its instance. False for a handle that holds nothing any
    /// more (already released, or not one of this catalogue's).
    bool Release(const std::shared_ptr<AssetOperation>& handle);
    /// Destroys an object built by `InstantiateAsync` (at the end of the frame) and drops its reference. False for an
    /// object the catalogue did not build or has released already.
    bool ReleaseInstance(GameObject* instance);

    /// Some loaded catalogue has an asset named `key`.
    bool IsValidKey(std::string_view key) const;
    bool HasLabel(std::string_view label) const;
    /// The names of the label's assets, in the order a bulk load hands them out; none for an unknown label.
    std::vector<std::string> AssetNames(std::string_view label) const;
    /// Every label, in catalogue order.
    std::vector<std::string> Labels() const;
    /// The version of each loaded catalogue, in load order.
    std::vector<std::string> CatalogueVersions() const;

    /// Decodes the data assets of `typeName` from now on (earlier loads keep their `DataAsset` text; later loads of
    /// the same asset are decoded anew).
    void RegisterDecoder(std::string typeName, DataDecoder decoder);

    /// The references held on the asset `key` resolves to; 0 when it is not loaded.
    int ReferenceCount(std::string_view key) const;
    /// Assets held loaded now.
    std::size_t LoadedAssetCount() const;
    /// The cache folder, once initialised.
    const std::filesystem::path& cacheFolder() const;

    /// Moves everything on; the frame hook calls it each frame.
    void Poll();
    /// Sleeps until a download may have news or `timeout` has passed (at once when nothing waits on the network);
    /// for tools and tests that step frames in a loop.
    void WaitForActivity(std::chrono::milliseconds timeout);
    /// Some operation or download is still under way.
    bool HasPendingWork() const;
    /// Lets every file download and catalogue fetch under way run to its end, waiting up to `timeout` of real time,
    /// without moving any operation: the next frame sees them all finished at once. Answers whether every one ended.
    /// For runs on simulated time, whose course must not depend on how fast the network or the disk answers.
    bool Settle(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
