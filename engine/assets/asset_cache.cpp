/*
 * Looks after downloaded files on disk and checks them against the size and SHA-256 that the
 * catalogue gives. Prepare makes the folder and clears leftovers before use. Has is a cheap test
 * of type and size alone, while ReadVerified and VerifyInPlace hash the content. Both try to
 * delete a file that does not match, so that a later Has reports it missing and it can be fetched
 * again.
 */
#include "engine/assets/asset_cache.h"

#include <system_error>

#include "engine/assets/hashing_file_writer.h"
#include "engine/assets/sha256.h"
#include "engine/platform/file_io.h"

namespace engine {

bool AssetCache::Prepare(std::string* error) {
    if (folder_.empty()) {
        if (error) *error = "no cache folder is known";
        return false;
    }
    if (!EnsureFolder(folder_, error)) return false;
    // Errors from opening the folder or deleting a leftover go into `ec` and do not fail Prepare.
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder_, ec))
        if (HashingFileWriter::IsTemporaryName(item.path().filename().string())) std::filesystem::remove(item, ec);
    return true;
}

bool AssetCache::Has(const CatalogueEntry& entry) const {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link is not taken for a cached file even
    // when it points at a regular one.
    const auto status = std::filesystem::symlink_status(PathOf(entry), ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(PathOf(entry), ec);
    return !ec && size == entry.size;
}

void AssetCache::Remove(const CatalogueEntry& entry) const {
    std::error_code ec;
    std::filesystem::remove(PathOf(entry), ec);
}

std::optional<std::vector<std::uint8_t>> AssetCache::ReadVerified(const CatalogueEntry& entry,
                                                                   std::string* error) const {
    // Refused before any read, and the file stays in the cache: being over the limit does not make
    // it damaged.
    if (entry.size > kMaxDecodedFileBytes) {
        if (error) *error = "the file of \"" + entry.name + "\" is too large to decode";
        return std::nullopt;
    }
    ReadFileError readError;
    auto bytes = ReadFile(PathOf(entry), static_cast<std::size_t>(entry.size), &readError);
    if (!bytes) {
        if (error)
            *error = readError.missing ? "\"" + entry.name + "\" is not in the local cache"
                                       : "the cached file of \"" + entry.name + "\" is damaged (" + readError.message +
                                             ") and was removed";
        if (!readError.missing) Remove(entry);
        return std::nullopt;
    }
    if (bytes->size() != entry.size || Sha256::HexOf(*bytes) != entry.sha256) {
        Remove(entry);
        if (error) *error = "the cached file of \"" + entry.name + "\" does not match its hash and was removed";
        return std::nullopt;
    }
    return bytes;
}

bool AssetCache::VerifyInPlace(const CatalogueEntry& entry, std::string* error) const {
    std::string why;
    if (!Has(entry)) {
        if (error) *error = "\"" + entry.name + "\" is not in the local cache";
        return false;
    }
    // A file that cannot be hashed gives no value and is treated like a mismatch.
    const auto hash = Sha256::HexOfFile(PathOf(entry), &why);
    if (!hash || *hash != entry.sha256) {
        Remove(entry);
        if (error) *error = "the cached file of \"" + entry.name + "\" does not match its hash and was removed";
        return false;
    }
    return true;
}

}  // namespace engine
