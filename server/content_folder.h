#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vexor::server {

/// An open regular file, closed when the last copy goes.
class OpenContentFile {
public:
    OpenContentFile(int fd, std::uint64_t size);
    int Fd() const { return handle_->fd; }
    std::uint64_t Size() const { return size_; }

private:
    struct Handle {
        int fd;
        ~Handle();
    };
    std::shared_ptr<Handle> handle_;
    std::uint64_t size_;
};

/// The files under one folder, served to clients by a relative path such as "groups/city1/catalogue.json".
///
/// A path names a file only when every part is a plain name: not empty, not "." or "..", not starting with '.',
/// without '\\' or NUL. Each part is opened relative to the one before without following symbolic links, so no
/// path, link or rename race reaches anything outside the folder (a link, even to a file inside, is not served).
class ContentFolder {
public:
    /// Throws std::runtime_error when `root` is not a folder that can be opened.
    explicit ContentFolder(const std::filesystem::path& root);
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;
    ~ContentFolder();

    /// The regular file at `relative`, or nothing (unsafe path, missing, a folder, a link, unreadable).
    std::optional<OpenContentFile> Open(std::string_view relative) const;

    /// A content type by the file's extension; "application/octet-stream" when unknown.
    static std::string ContentTypeOf(std::string_view relative);

private:
    int rootFd_;
};

}  // namespace vexor::server
