#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Replaces the file at `path` with `bytes` so that, whatever happens (a full disk, a crash, a power cut), the
/// path holds either the complete old content or the complete new one:
/// the bytes go to a fresh temporary file in the same folder, which is flushed and fsync'ed, renamed over `path`,
/// and then the folder itself is fsync'ed so the rename lasts. On failure the temporary file is removed, the old
/// file is untouched, false is answered and `error` (when given) says what failed and where. The folder must
/// exist; a new file is created readable and writable by its owner only.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);

/// Removes the temporary files that interrupted `WriteFileAtomic` calls for `path` left in its folder (the process
/// was killed between writing and renaming); call it after a write of `path` has succeeded, when no other write of
/// it is under way. Answers how many were removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& path);

/// Why `ReadFile` answered nothing.
struct ReadFileError {
    /// The path names no file at all (as opposed to one that exists but cannot be read).
    bool missing = false;
    /// What went wrong, naming the path ("cannot open /a/b: Permission denied").
    std::string message;
    /// The same without the path ("cannot open: Permission denied"), for a caller that names the file itself.
    std::string reason;
};

/// The whole content of the regular file at `path`, at most `maxBytes` long. Nothing when the file is missing,
/// is not a regular file, cannot be read, or is longer than `maxBytes`; `error` then says which. Anything but a
/// regular file (a FIFO, a device) is refused without waiting on it or reading a byte of it.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                  ReadFileError* error = nullptr);

/// Creates `folder` and its missing parents. True when it exists as a folder afterwards; otherwise false with
/// the reason in `error`.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace engine
