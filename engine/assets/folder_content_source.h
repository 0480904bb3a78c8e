#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/content_source.h"

namespace engine {

/// A built content folder on the local file system. Files are read in chunks from `Poll`, at most the settings'
/// bytes per frame over all transfers, so copying a large group never stalls a frame.
class FolderContentSource : public ContentSource {
public:
    FolderContentSource(std::string location, std::filesystem::path folder, std::string catalogueFile,
                        std::size_t bytesPerFrame);
    ~FolderContentSource() override;

    const std::string& location() const override { return location_; }
    void FetchCatalogue(TextCallback done) override;
    std::shared_ptr<SourceTransfer> StartFile(const std::string& file, ChunkSink sink) override;
    void Poll() override;
    bool HasPendingWork() const override { return !transfers_.empty() || !catalogueCallbacks_.empty(); }

private:
    struct Transfer {
        std::shared_ptr<SourceTransfer> state;
        ChunkSink sink;
        int fd = -1;
    };
    void Finish(Transfer& transfer, std::string error);

    std::string location_;
    std::filesystem::path folder_;
    std::string catalogueFile_;
    std::size_t bytesPerFrame_;
    std::vector<TextCallback> catalogueCallbacks_;
    std::vector<Transfer> transfers_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace engine
