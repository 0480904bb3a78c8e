#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_cache.h"
#include "engine/assets/catalogue_manifest.h"
#include "engine/assets/content_source.h"

namespace engine {

class HashingFileWriter;

/// One file on its way into the cache, shared by every operation that needs it.
struct CacheDownload {
    CatalogueEntry entry;  ///< The file, size and hash the download must match.
    std::uint64_t received = 0;
    bool done = false;
    std::string error;  ///< Empty once done: the file is in the cache, whole and matching its hash.
};

/// The downloads into the asset cache: each file streams from its source into a temporary file while it is hashed,
/// and is renamed into the cache only when its size and hash match the catalogue. A download that is longer than the
/// catalogue says, breaks off, or does not match its hash fails and leaves nothing behind. At most `maxParallel`
/// files move at once; the others wait their turn. A download whose every requester has dropped its handle stops.
class CacheDownloads {
public:
    CacheDownloads(const AssetCache& cache, int maxParallel);
    ~CacheDownloads();
    CacheDownloads(const CacheDownloads&) = delete;
    CacheDownloads& operator=(const CacheDownloads&) = delete;

    /// The download of `entry`'s file from `source`, joining one already under way for the same file.
    std::shared_ptr<const CacheDownload> Request(const CatalogueEntry& entry, std::shared_ptr<ContentSource> source);
    /// Starts waiting downloads up to the limit; call before the sources are polled.
    void StartQueued();
    /// Settles the transfers that ended; call after the sources are polled.
    void Collect();
    /// Stops the downloads no requester holds any more; call once the operations of the frame have moved on.
    void DropUnwanted();
    bool HasPending() const { return !queued_.empty() || !active_.empty(); }
    /// Ends every download as failed with `reason`; their temporary files are removed.
    void CancelAll(const std::string& reason);

private:
    struct Job;
    void Settle(Job& job);

    const AssetCache& cache_;
    std::size_t maxParallel_;
    std::vector<std::unique_ptr<Job>> queued_;
    std::vector<std::unique_ptr<Job>> active_;
};

}  // namespace engine
