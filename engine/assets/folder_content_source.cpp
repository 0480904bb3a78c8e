/*
 * Serves a built catalogue from a local folder. FetchCatalogue and StartFile only queue work; Poll
 * does the reading, first the queued catalogue requests, then the transfers in the order they were
 * started, one file at a time until the frame's budget is spent. A transfer keeps its descriptor
 * open between polls, and its owner follows it through the shared SourceTransfer.
 */
#include "engine/assets/folder_content_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/platform/file_io.h"

namespace engine {

namespace {
constexpr std::size_t kChunk = 1024 * 1024;
}

// The budget is at least one byte per frame, because with 0 no transfer would ever finish.
FolderContentSource::FolderContentSource(std::string location, std::filesystem::path folder, std::string catalogueFile,
                                         std::size_t bytesPerFrame)
    : location_(std::move(location)),
      folder_(std::move(folder)),
      catalogueFile_(std::move(catalogueFile)),
      bytesPerFrame_(std::max<std::size_t>(bytesPerFrame, 1)) {}

FolderContentSource::~FolderContentSource() {
    for (Transfer& t : transfers_)
        if (t.fd >= 0) ::close(t.fd);
}

void FolderContentSource::FetchCatalogue(TextCallback done) { catalogueCallbacks_.push_back(std::move(done)); }

std::shared_ptr<SourceTransfer> FolderContentSource::StartFile(const std::string& file, ChunkSink sink) {
    auto state = std::make_shared<SourceTransfer>();
    state->file = file;
    transfers_.push_back(Transfer{state, std::move(sink), -1});
    return state;
}

// Closes the file and marks the transfer as done; Poll erases the entry only after its loop, so
// references into `transfers_` hold meanwhile.
void FolderContentSource::Finish(Transfer& transfer, std::string error) {
    if (transfer.fd >= 0) ::close(transfer.fd);
    transfer.fd = -1;
    transfer.state->error = std::move(error);
    transfer.state->done = true;
}

void FolderContentSource::Poll() {
    // Callbacks may start new work: take the current ones first.
    std::vector<TextCallback> callbacks = std::move(catalogueCallbacks_);
    catalogueCallbacks_.clear();
    for (TextCallback& done : callbacks) {
        ReadFileError error;
        // Not counted against the frame's budget. A callback that calls StartFile here has its
        // transfer queued in time for the loop below.
        auto bytes = ReadFile(folder_ / catalogueFile_, kMaxCatalogueBytes, &error);
        if (!bytes)
            done(std::nullopt, "cannot read the catalogue " + (folder_ / catalogueFile_).string() + ": " + error.message);
        else
            done(std::string(bytes->begin(), bytes->end()), {});
    }

    std::size_t budget = bytesPerFrame_;
    for (Transfer& t : transfers_) {
        if (t.state->done) continue;
        if (t.state->cancelled) {
            Finish(t, "cancelled");
            continue;
        }
        // Opened only when its turn comes, so files further down the queue hold no descriptor
        // while they wait.
        if (t.fd < 0) {
            // Names come from a checked catalogue; a separator here would be a programming error, never followed.
            if (t.state->file.find('/') != std::string::npos || t.state->file.empty() || t.state->file[0] == '.') {
                Finish(t, "not a plain file name: " + t.state->file);
                continue;
            }
            const std::filesystem::path path = folder_ / t.state->file;
            t.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            struct stat info {};
            // Opening a folder for reading can succeed, so the type is checked too; O_NOFOLLOW has
            // already refused a symbolic link as the last part of the path.
            if (t.fd < 0 || ::fstat(t.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                Finish(t, "cannot open " + path.string() + ": " + (t.fd < 0 ? std::strerror(errno) : "not a file"));
                continue;
            }
        }
        if (buffer_.size() < kChunk) buffer_.resize(kChunk);
        while (budget > 0 && !t.state->done) {
            // With 2.5 MiB of budget left, full reads take 1 MiB, 1 MiB and 0.5 MiB, so the budget
            // cannot go below zero.
            const ssize_t n = ::read(t.fd, buffer_.data(), std::min(kChunk, budget));
            if (n < 0) {
                if (errno == EINTR) continue;
                Finish(t, "cannot read " + (folder_ / t.state->file).string() + ": " + std::strerror(errno));
                break;
            }
            // Only a read of 0 bytes ends the file. A file that uses up the budget exactly is
            // therefore finished by a later poll, and an empty one without a call to its sink.
            if (n == 0) {
                Finish(t, {});
                break;
            }
            budget -= static_cast<std::size_t>(n);
            t.state->received += static_cast<std::uint64_t>(n);
            if (std::string stop = t.sink(std::span(buffer_.data(), static_cast<std::size_t>(n))); !stop.empty())
                Finish(t, std::move(stop));
        }
        if (budget == 0) break;
    }
    std::erase_if(transfers_, [](const Transfer& t) { return t.state->done; });
}

}  // namespace engine
