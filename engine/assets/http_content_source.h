#pragma once

#include <memory>
#include <string>

#include "engine/assets/content_source.h"

namespace engine {

class HttpClient;

/// A built content folder served over HTTP(S) at `baseUrl` ("<baseUrl>/<file>").
///
/// The catalogue text comes through the runtime's `HttpClient`. Files are streamed with libcurl's multi interface,
/// stepped from `Poll`: each chunk goes to the sink as it arrives, so memory stays flat whatever the file's size. A
/// file fails on an error status (its body never reaches the sink), on a lost or refused connection, after the
/// connect timeout, or when no byte arrives for the stall timeout. Servers' certificates and host names are always
/// verified; redirects are not followed.
class HttpContentSource : public ContentSource {
public:
    HttpContentSource(std::string location, std::string baseUrl, std::string catalogueUrl, HttpClient& http,
                      ContentSourceSettings settings);
    ~HttpContentSource() override;

    const std::string& location() const override;
    void FetchCatalogue(TextCallback done) override;
    std::shared_ptr<SourceTransfer> StartFile(const std::string& file, ChunkSink sink) override;
    void Poll() override;
    void WaitForActivity(std::chrono::milliseconds timeout) override;
    bool HasPendingWork() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
