/*
 * Opens files below one root folder by walking a relative path one descriptor at a time, and names
 * a content type from the extension. The path is split and checked as text first, then each folder
 * is opened relative to the previous descriptor, and the final descriptor must prove to be a
 * regular file. The root descriptor stays open for the life of the folder object, while the one of
 * an opened file belongs to the returned object and its copies.
 */
#include "server/content_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace vexor::server {
namespace {

constexpr std::size_t kMaxParts = 32;

/// The parts of `relative`, or nothing when one of them is not a plain name.
std::optional<std::vector<std::string>> SplitPlainParts(std::string_view relative) {
    std::vector<std::string> parts;
    while (true) {
        const auto slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        // The count is tested before the part is added, so 32 parts pass and a 33rd is refused.
        if (part.empty() || part.front() == '.' || part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos || part.size() > 255 || parts.size() == kMaxParts)
            return std::nullopt;
        parts.emplace_back(part);
        if (slash == std::string_view::npos) return parts;
        // A trailing slash leaves an empty rest, which the next round refuses: "a/" names nothing.
        relative.remove_prefix(slash + 1);
    }
}

}  // namespace

OpenContentFile::OpenContentFile(int fd, std::uint64_t size) : handle_(std::make_shared<Handle>(fd)), size_(size) {}

OpenContentFile::Handle::~Handle() {
    ::close(fd);
}

ContentFolder::ContentFolder(const std::filesystem::path& root) {
    rootFd_ = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0)
        throw std::runtime_error("cannot open the content folder " + root.string() + ": " + std::strerror(errno));
}

ContentFolder::~ContentFolder() {
    ::close(rootFd_);
}

std::optional<OpenContentFile> ContentFolder::Open(std::string_view relative) const {
    const auto parts = SplitPlainParts(relative);
    if (!parts) return std::nullopt;
    int dirFd = rootFd_;
    // Closes only the folders opened on the way; the root descriptor must survive for later calls.
    auto closeDir = [&] {
        if (dirFd != rootFd_) ::close(dirFd);
    };
    for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
        const int next = ::openat(dirFd, (*parts)[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The parent is released before the result is checked, so neither outcome leaks it.
        closeDir();
        if (next < 0) return std::nullopt;
        dirFd = next;
    }
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the type check below could
    // refuse it.
    const int fd = ::openat(dirFd, parts->back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    closeDir();
    if (fd < 0) return std::nullopt;
    // Asking the descriptor rather than the path ties the type and size to the very file that was
    // opened.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenContentFile(fd, static_cast<std::uint64_t>(info.st_size));
}

std::string ContentFolder::ContentTypeOf(std::string_view relative) {
    // The match is case-sensitive, and a dot in a folder name counts too: "a.b/c" yields "b/c",
    // which falls to the default type.
    const auto dot = relative.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : relative.substr(dot + 1);
    if (ext == "json") return "application/json";
    if (ext == "txt") return "text/plain; charset=utf-8";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "wav") return "audio/wav";
    if (ext == "ogg") return "audio/ogg";
    return "application/octet-stream";
}

}  // namespace vexor::server
