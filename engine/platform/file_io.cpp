#include "engine/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Reason(int err) {
    return std::strerror(err);
}

/// Closes a descriptor on every path out of a scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    /// Closes now; answers the errno of a failed close, else 0.
    int Close() {
        if (fd_ < 0) return 0;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int* err) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    Fd file(::mkstemp(temp.data()));
    if (file.get() < 0) {
        SetError(error, "cannot create a temporary file in " + folder.string() + ": " + Reason(errno));
        return false;
    }
    auto fail = [&](const std::string& what, int err) {
        file.Close();
        ::unlink(temp.c_str());
        SetError(error, what + " " + path.string() + ": " + Reason(err));
        return false;
    };
    int err = 0;
    if (!WriteAll(file.get(), bytes.data(), bytes.size(), &err)) return fail("cannot write", err);
    if (::fsync(file.get()) != 0) return fail("cannot flush", errno);
    if ((err = file.Close()) != 0) return fail("cannot close", err);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", errno);

    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder (EINVAL); the new content is in place all the same.
    if (dir.get() < 0 || (::fsync(dir.get()) != 0 && errno != EINVAL)) {
        SetError(error, "replaced " + path.string() + " but cannot sync its folder: " + Reason(errno));
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                  ReadFileError* error) {
    auto fail = [&](std::string what, int err) -> std::optional<std::vector<std::uint8_t>> {
        if (error) {
            // ENOTDIR: a part of the path is a file, so nothing can be at the path either.
            error->missing = err == ENOENT || err == ENOTDIR;
            std::string cause = err ? ": " + Reason(err) : std::string();
            std::string bare = what;
            if (!bare.empty() && bare.back() == ':') bare.pop_back();  // "not a regular file:" reads on to its path
            error->reason = bare + cause;
            error->message = std::move(what) + " " + path.string() + cause;
        }
        return std::nullopt;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? "no file at" : "cannot inspect", errno);
    if (!S_ISREG(info.st_mode)) return fail("not a regular file:", 0);
    // Non-blocking, so that a FIFO put in the file's place after the check does not hang the open; fstat below
    // checks again what was opened.
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return fail(errno == ENOENT || errno == ENOTDIR ? "no file at" : "cannot open", errno);
    if (::fstat(file.get(), &info) != 0) return fail("cannot inspect", errno);
    if (!S_ISREG(info.st_mode)) return fail("not a regular file:", 0);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return fail("larger than " + std::to_string(maxBytes) + " bytes:", 0);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot read", errno);
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds for what is read, not for what stat said.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return fail("larger than " + std::to_string(maxBytes) + " bytes:", 0);
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& path) {
    // The names WriteFileAtomic gives its temporaries: "." + file name + ".tmp-" + six characters of mkstemp.
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    std::size_t removed = 0;
    std::error_code ec;
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        if (std::filesystem::remove(it->path(), kind)) ++removed;
    }
    return removed;
}

bool EnsureFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder)) return true;
    SetError(error, "cannot create the folder " + folder.string() + ": " +
                        (ec ? ec.message() : std::string("a file of that name is in the way")));
    return false;
}

}  // namespace engine
