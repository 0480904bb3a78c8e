#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/assets/background_hasher.h"

namespace engine {

/// Writes a file chunk by chunk into a hidden temporary file of its folder while hashing it, so a file of any size
/// passes through in constant memory, and puts it in place only once it is whole and checked.
///
/// `Commit` flushes the file to disk and renames it over the final name (then syncs the folder), so the final name
/// holds either its old content or the complete new one, even after a crash (see `SetDurable`). A writer that is destroyed or `Discard`ed without a
/// commit removes its temporary file. Temporary files are named ".<final name>.part-XXXXXX".
class HashingFileWriter {
public:
    HashingFileWriter() = default;
    ~HashingFileWriter();
    HashingFileWriter(const HashingFileWriter&) = delete;
    HashingFileWriter& operator=(const HashingFileWriter&) = delete;

    /// Whether `Commit` flushes the file and its folder to disk first (the default). A cache whose files are checked
    /// against their hash on every use can do without: a file a crash left short fails its check and is fetched
    /// again, and skipping the flush keeps a download from waiting on the disk.
    void SetDurable(bool durable) { durable_ = durable; }

    /// Creates the temporary file for `finalName` in `folder` (which must exist). False, with `error()`, on failure.
    bool Open(const std::filesystem::path& folder, const std::string& finalName);
    bool IsOpen() const { return fd_ >= 0; }
    /// Appends the bytes. False, with `error()`, when the write fails.
    bool Write(std::span<const std::uint8_t> bytes);
    std::uint64_t BytesWritten() const { return written_; }
    /// The hash of everything written so far; only once, right before `Commit` or `Discard`.
    std::string FinishHash() { return hash_.FinishHex(); }
    /// Puts the file in place under the final name. False, with `error()`, on failure (the temporary file is gone).
    bool Commit();
    /// The same under another final name in the same folder, for a name known only once the content is hashed.
    bool CommitAs(const std::string& finalName);
    void Discard();
    const std::string& error() const { return error_; }

    /// True for the names this writer gives its temporary files.
    static bool IsTemporaryName(const std::string& fileName);

private:
    int fd_ = -1;
    bool durable_ = true;
    std::filesystem::path folder_;
    std::filesystem::path finalPath_;
    std::string tempPath_;
    std::uint64_t written_ = 0;
    BackgroundHasher hash_;
    std::string error_;
};

}  // namespace engine
