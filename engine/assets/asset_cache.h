#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/catalogue_manifest.h"

namespace engine {

/// The local cache of catalogue files: one folder of content-addressed files "<sha256>.<extension>", so a changed
/// asset is a new file and the cache never serves stale content. Files arrive only whole and checked (see
/// `HashingFileWriter`); a file that no longer matches its hash when it is read is removed and reported.
class AssetCache {
public:
    /// Largest file read whole into memory to decode (textures, data, templates); audio is only hashed in place.
    static constexpr std::uint64_t kMaxDecodedFileBytes = 256ull * 1024 * 1024;

    explicit AssetCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    /// Creates the folder when missing and removes temporary files an interrupted download left behind.
    bool Prepare(std::string* error);
    std::filesystem::path PathOf(const CatalogueEntry& entry) const { return folder_ / entry.file; }
    /// The file is there as a regular file of the catalogue's size. Its content is checked when it is read.
    bool Has(const CatalogueEntry& entry) const;
    void Remove(const CatalogueEntry& entry) const;

    /// The file's bytes once their size and hash match the catalogue; otherwise the file is removed and `error`
    /// says what was wrong.
    std::optional<std::vector<std::uint8_t>> ReadVerified(const CatalogueEntry& entry, std::string* error) const;
    /// Checks the file's hash reading it in chunks, without keeping it; a mismatching file is removed.
    bool VerifyInPlace(const CatalogueEntry& entry, std::string* error) const;

private:
    std::filesystem::path folder_;
};

}  // namespace engine
