#pragma once

#include <filesystem>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/server_clock.h"
#include "server/server_settings.h"

namespace vexor::server {

struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

/// What one client may cost the server. Past a limit the client gets a short error answer (431 for headers, 413 for
/// bodies) or, for a timeout or a full house, its connection is closed.
struct HttpLimits {
    /// The request line and all header fields together.
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxHeaderFields = 64;
    /// From the first byte of a request until its last header line (and again for its body).
    std::chrono::milliseconds headerTimeout{10'000};
    /// How long a kept-alive connection may wait, silent, for its next request.
    std::chrono::milliseconds idleTimeout{30'000};
    /// For each answer to be taken by the client.
    std::chrono::milliseconds writeTimeout{30'000};
    /// Open connections at once; further ones are closed on arrival.
    std::size_t maxConnections = 10'000;
    /// Connections the kernel queues before they are accepted (capped by the system's own limit).
    int listenBacklog = 4096;
};

struct ServerOptions {
    ServerSettings settings;
    /// The SQLite file that keeps everything; created when missing.
    std::filesystem::path databaseFile;
    /// When set, a "postgresql://" URL instead of the file: the database that any number of servers (behind one
    /// load balancer) share.
    std::string databaseUrl;
    /// The folder served under "/content/"; without it that path answers 404.
    std::optional<std::filesystem::path> contentFolder;
    /// With both files the server speaks HTTPS only.
    std::optional<TlsFiles> tls;
    HttpLimits limits;
    /// How long a write waits for a write lock that another process holds before it is answered 503 with a
    /// "Retry-After".
    std::chrono::milliseconds writeLockWait{2000};
};

/// Receives one line per request ("POST /API cid=20002 200 3ms": method, path, command, status, milliseconds, and
/// never a field value or a credential) and the server's own failures. Called from worker threads, one call at a
/// time.
using ServerLogSink = std::function<void(std::string_view line)>;

/// The promoter's server on the loopback interface:
/// - POST "/API": the commands of `ApiHandler`, from a form body of at most `maxRequestBytes` (413 past it, 415 for
///   another body type);
/// - GET "/version.txt": the newest app version as a plain integer;
/// - GET and HEAD "/content/<path>": the files of the content folder, with their length;
/// - GET "/content/<path>" with one "Range: bytes=..." range: 206 with that part, 416 when it starts past the end;
/// - anything else: 404 (405 for another method on a known path), with a short plain-text reason.
/// Connections are served asynchronously, so a slow or silent client holds no thread; the requests of one
/// connection (pipelined or not) are answered in order. Answers run on `workerThreads` threads over a pool of
/// database connections. A malformed request or one with a bad, negative or repeated `Content-Length` is answered
/// 400 and its connection closed.
class PromoterServer {
public:
    /// Opens the database, the game data and the content folder, and prepares TLS. Throws std::runtime_error with
    /// a one-line reason when one of them cannot be had. `clock` must outlive the server.
    PromoterServer(ServerOptions options, const ServerClock& clock, ServerLogSink log);
    PromoterServer(const PromoterServer&) = delete;
    PromoterServer& operator=(const PromoterServer&) = delete;
    /// Stops first.
    ~PromoterServer();

    /// Binds 127.0.0.1:`port` (0: a free port) and answers on background threads from the moment it returns true.
    /// False, with the reason in `error`, when the port cannot be bound or the server was started before.
    bool Start(int port, std::string* error = nullptr);
    /// Stops accepting, lets the requests in progress finish and returns once every worker is done. Safe from any
    /// thread and more than once.
    void Stop();

    /// The bound port; 0 before `Start`.
    int Port() const;
    bool UsesTls() const;
    /// "http://127.0.0.1:PORT" or "https://...".
    std::string BaseAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vexor::server
