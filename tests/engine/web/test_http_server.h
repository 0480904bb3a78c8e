#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace engine::test {

/// What the server read of one request.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

/// A certificate and its key, as PEM files.
struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

/// Writes a fresh self-signed certificate for "127.0.0.1" (and "localhost") with its key into `folder`.
TlsFiles WriteSelfSignedCertificate(const std::filesystem::path& folder);

/// A small HTTP/1.1 server on a free loopback port, one thread per connection, every answer closing its connection.
///
/// Paths:
/// - "/echo": 200 with the request's body as its body;
/// - "/hang" and paths below it: reads the request and never answers (until the server stops);
/// - "/close": reads the request and closes the connection without a word;
/// - "/huge": 200 announcing a 64 MiB body and streaming it; "/huge-chunked" the same without a length;
/// - "/together": answers 200 "together" once `SetTogetherCount` requests to it are waiting at the same time;
/// - paths given to `Answer`: their status and body; anything else: 404 "not found".
class TestHttpServer {
public:
    /// With `tls`, it speaks HTTPS with that certificate.
    explicit TestHttpServer(std::optional<TlsFiles> tls = std::nullopt);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string Url(std::string_view path) const;

    void Answer(std::string path, int status, std::string body);
    /// Answers every request for which `responder` gives a (status, body), before the paths above; it runs on the
    /// server's threads, one request at a time.
    using Responder = std::function<std::optional<std::pair<int, std::string>>(const ReceivedRequest&)>;
    void SetResponder(Responder responder);
    void SetTogetherCount(int count);
    /// Every request read so far, in arrival order.
    std::vector<ReceivedRequest> Requests() const;
    /// Requests of "/hang" being held open now.
    int HangingCount() const;

private:
    struct Reply {
        int status;
        std::string body;
    };
    class Connection;

    void AcceptLoop();
    void Serve(int fd);
    void Respond(Connection& connection, const ReceivedRequest& request);

    int listenFd_ = -1;
    int port_ = 0;
    SSL_CTX* tls_ = nullptr;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    Responder responder_;
    std::vector<ReceivedRequest> requests_;
    std::vector<int> openFds_;
    std::vector<std::thread> workers_;
    int togetherCount_ = 1;
    int togetherWaiting_ = 0;
    int togetherRound_ = 0;
    int hanging_ = 0;
};

}  // namespace engine::test
