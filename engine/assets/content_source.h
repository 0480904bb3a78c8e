#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {

class HttpClient;

/// Takes a file's bytes as they arrive; answers an empty string to go on, or the reason to stop the transfer.
using ChunkSink = std::function<std::string(std::span<const std::uint8_t>)>;

/// One file being fetched from a source. The source fills it from its `Poll`; the owner may set `cancelled`, and the
/// source then stops the transfer at its next poll without touching the sink again.
struct SourceTransfer {
    std::string file;
    std::uint64_t received = 0;
    bool done = false;
    std::string error;  ///< Empty once done: every byte of the file went to the sink.
    bool cancelled = false;
};

/// Where a built catalogue and its files come from: a local folder or an HTTP(S) server.
///
/// Everything completes from `Poll` on the main thread (or, for the catalogue text over HTTP, from the HTTP client's
/// own frame step): no callback or sink runs inside the call that starts the work, nor on another thread.
class ContentSource {
public:
    using TextCallback = std::function<void(std::optional<std::string> text, std::string error)>;

    virtual ~ContentSource() = default;
    /// The location as the catalogue was asked for it, for messages.
    virtual const std::string& location() const = 0;
    /// Starts reading the catalogue's text (at most `kMaxCatalogueBytes`).
    virtual void FetchCatalogue(TextCallback done) = 0;
    /// Starts fetching `file`, a plain file name of the catalogue's folder; its bytes go to `sink`.
    virtual std::shared_ptr<SourceTransfer> StartFile(const std::string& file, ChunkSink sink) = 0;
    /// Moves the transfers on, within the per-frame budget of the source.
    virtual void Poll() = 0;
    /// Sleeps until a transfer may have news, at most `timeout`; for tools and tests that step frames in a loop.
    virtual void WaitForActivity(std::chrono::milliseconds timeout) {}
    virtual bool HasPendingWork() const = 0;

    static constexpr std::size_t kMaxCatalogueBytes = 16 * 1024 * 1024;
};

/// Limits of sources.
struct ContentSourceSettings {
    /// Bytes a folder source reads per frame, over all its transfers.
    std::size_t folderBytesPerFrame = 32 * 1024 * 1024;
    /// Bytes an HTTP source takes in per frame, over all its transfers (at least one network read a frame): a fast
    /// connection never stalls a frame for long, the rest waits in the transfers until the next frame.
    std::size_t httpBytesPerFrame = 8 * 1024 * 1024;
    /// HTTP: longest wait for a connection; a transfer that moves no byte for `stallTimeoutSeconds` fails.
    double connectTimeoutSeconds = 10;
    double stallTimeoutSeconds = 30;
    /// HTTP: certificate authorities (PEM) to check servers against; empty: the system's store.
    std::string caFile;
};

/// True for an "http://" or "https://" location (in any letter case).
bool IsHttpLocation(const std::string& location);

/// The source for `location`: "http://..." or "https://..." (the base address of a built content folder, or the
/// address of its catalogue file when it ends in ".json"), "file://<absolute path>", or a plain folder path (or a
/// catalogue file path ending in ".json"). HTTP sources read the catalogue through `http`, which must outlive the
/// source; it may be null for other locations. Nothing, with `error`, for a location that cannot be used.
std::unique_ptr<ContentSource> OpenContentSource(const std::string& location, HttpClient* http,
                                                 const ContentSourceSettings& settings, std::string* error);

}  // namespace engine
