/*
 * Streams a file into a temporary name while hashing the same bytes, then renames it. Calls run
 * Open, Write as often as needed, FinishHash if the hash is wanted, then Commit or CommitAs. `fd_`
 * tells whether a file is open and `tempPath_` whether a temporary name is left to remove; Discard
 * goes by these two, so repeating it does nothing more.
 */
#include "engine/assets/hashing_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

HashingFileWriter::~HashingFileWriter() { Discard(); }

bool HashingFileWriter::Open(const std::filesystem::path& folder, const std::string& finalName) {
    Discard();
    folder_ = folder;
    finalPath_ = folder / finalName;
    tempPath_ = (folder / ("." + finalName + ".part-XXXXXX")).string();
    written_ = 0;
    hash_.Reset();
    // Replaces the X's inside `tempPath_` itself, which afterwards holds the real name.
    fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno);
        tempPath_.clear();
        return false;
    }
    return true;
}

bool HashingFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        error_ = "the file is not open";
        return false;
    }
    // Hashed before it is written: after a failed write the hash covers bytes the file may lack,
    // so the file can only be discarded.
    hash_.Update(bytes);
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = "cannot write " + tempPath_ + ": " + std::strerror(errno);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return true;
}

bool HashingFileWriter::Commit() {
    if (fd_ < 0) {
        error_ = "the file is not open";
        return false;
    }
    auto fail = [&](const char* what) {
        error_ = std::string(what) + " " + finalPath_.string() + ": " + std::strerror(errno);
        Discard();
        return false;
    };
    // Flushed before the rename, or a crash could leave the final name on incomplete content.
    if (durable_ && ::fsync(fd_) != 0) return fail("cannot flush");
    const int closed = ::close(fd_);
    // Reset even when closing failed, so that Discard does not close the same number twice.
    fd_ = -1;
    if (closed != 0) return fail("cannot close");
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) return fail("cannot put in place");
    tempPath_.clear();
    if (!durable_) return true;
    // The rename changes the folder, so the folder needs its own flush for the new name to outlast
    // a crash.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // some file systems cannot sync a folder; the file is in place all the same
        ::close(dir);
    }
    return true;
}

bool HashingFileWriter::CommitAs(const std::string& finalName) {
    finalPath_ = folder_ / finalName;
    return Commit();
}

void HashingFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool HashingFileWriter::IsTemporaryName(const std::string& fileName) {
    return fileName.size() > 1 && fileName[0] == '.' && fileName.find(".part-") != std::string::npos;
}

}  // namespace engine
