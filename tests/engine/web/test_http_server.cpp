/*
 * Implements a small HTTP server on the loopback address, plain or TLS, and makes the self-signed
 * certificate it can use. One thread accepts connections and starts a worker thread for each; a
 * worker reads one request, records it, answers it and closes the socket. Built-in paths echo,
 * hang, close early, send huge bodies or wait for each other, and tests can register fixed answers
 * or a responder. One mutex guards the state shared between the test and the threads, and a
 * condition variable wakes the waiting workers. The destructor stops and joins all threads before
 * it frees what they use.
 */
#include "tests/engine/web/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace engine::test {
namespace {

// Takes the OpenSSL free function as a template argument, so each pointer type carries its own
// release and needs no stored function pointer.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test server: ") + what);
}

// The callback returns 1 on success, as OpenSSL's PEM writers do. The file is closed before that
// result is checked, so a failed write does not leave it open.
void WritePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "cannot write a PEM file");
    const int ok = write(file);
    std::fclose(file);
    Check(ok == 1, "cannot write a PEM file");
}

std::string StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string Lower(std::string text) {
    // The unsigned char matters: passing a negative char to tolower is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

TlsFiles WriteSelfSignedCertificate(const std::filesystem::path& folder) {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "cannot make a key");
    CertPtr cert(X509_new());
    Check(cert != nullptr, "cannot make a certificate");
    // The field counts from zero, so 2 means version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from one hour ago until 24 hours from now, so the files are meant to be made anew for
    // a run, not kept.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The alternative name has to cover the host that Url() puts into addresses. CA:TRUE lets a
    // client accept this same file as its authority.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        Check(ext != nullptr, "cannot make a certificate extension");
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext stores a copy, so this one still has to be freed.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers everything set above. The call returns the
    // signature's length, hence the comparison with zero.
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "cannot sign the certificate");

    TlsFiles files{folder / "server_cert.pem", folder / "server_key.pem"};
    WritePem(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    WritePem(files.key,
             [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return files;
}

/// One accepted socket, plain or TLS; blocking reads, woken by the server's shutdown of the socket.
class TestHttpServer::Connection {
public:
    // Without a context the connection is plain. With one, the handshake blocks here, on the
    // worker's thread, and a failure is only noted for ok() to report.
    Connection(int fd, SSL_CTX* tls) : fd_(fd) {
        if (!tls) return;
        ssl_ = SSL_new(tls);
        if (ssl_) SSL_set_fd(ssl_, fd);
        if (!ssl_ || SSL_accept(ssl_) != 1) failed_ = true;
    }
    ~Connection() {
        if (ssl_) {
            // The closing message is sent only after a successful handshake; OpenSSL does not
            // allow it after a failed one.
            if (!failed_) SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    bool ok() const { return !failed_; }

    /// Some bytes into `buffer`; 0 at the end or on failure.
    std::size_t Read(char* buffer, std::size_t size) {
        if (ssl_) {
            const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        const ssize_t n = recv(fd_, buffer, size, 0);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bool Write(std::string_view data) {
        // One call may take only part of the data, so the loop drops what was sent and goes on
        // until nothing is left or a write fails.
        while (!data.empty()) {
            std::size_t n = 0;
            if (ssl_) {
                const int w = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
                if (w <= 0) return false;
                n = static_cast<std::size_t>(w);
            } else {
                // The flag stops a closed peer from raising SIGPIPE. SSL_write has no such flag
                // and relies on the signal being ignored by the server's constructor.
                const ssize_t w = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
                if (w <= 0) return false;
                n = static_cast<std::size_t>(w);
            }
            data.remove_prefix(n);
        }
        return true;
    }

private:
    // Borrowed: Serve closes it after this object is gone.
    int fd_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

TestHttpServer::TestHttpServer(std::optional<TlsFiles> tls) {
    // A TLS write to a socket the client has closed raises SIGPIPE; the write's failure is enough here.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        tls_ = SSL_CTX_new(TLS_server_method());
        Check(tls_ != nullptr, "cannot make a TLS context");
        Check(SSL_CTX_use_certificate_file(tls_, tls->certificate.c_str(), SSL_FILETYPE_PEM) == 1,
              "cannot load the certificate");
        Check(SSL_CTX_use_PrivateKey_file(tls_, tls->key.c_str(), SSL_FILETYPE_PEM) == 1, "cannot load the key");
    }
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(listenFd_ >= 0, "cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    Check(bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "cannot bind");
    Check(listen(listenFd_, 64) == 0, "cannot listen");
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the TLS context from its first
    // connection on.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters: first wake everything that may block, then join the accept thread, then the
// workers, and only then free the TLS context they use.
TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker cannot test the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
        // Only shut down, which ends blocking reads; each worker still closes its own socket.
        for (int fd : openFds_)
            shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    shutdown(listenFd_, SHUT_RDWR);  // wakes the blocking accept
    // After this join no more workers can be added, so the list can be walked without the mutex.
    // It must not be held there, since each worker locks it before it ends.
    acceptThread_.join();
    close(listenFd_);
    for (auto& worker : workers_)
        worker.join();
    if (tls_) SSL_CTX_free(tls_);
}

std::string TestHttpServer::Url(std::string_view path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// A second answer for the same path replaces the first. Built-in paths such as /echo are matched
// earlier in Respond, so an answer registered for them is not used.
void TestHttpServer::Answer(std::string path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    replies_[std::move(path)] = Reply{status, std::move(body)};
}

void TestHttpServer::SetTogetherCount(int count) {
    std::lock_guard lock(mutex_);
    togetherCount_ = count;
}

// Returns a copy, as workers may add requests while the caller reads.
std::vector<ReceivedRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Counts the requests that have been read and are waiting now, so a test can tell that its request
// really arrived.
int TestHttpServer::HangingCount() const {
    std::lock_guard lock(mutex_);
    return hanging_;
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken after accept returns, so the mutex is free while waiting. A new socket is either
        // listed before the destructor shuts the listed ones down, or it meets the stopping flag
        // here and is closed.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            if (fd >= 0) close(fd);
            return;
        }
        if (fd < 0) continue;
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Handles a single request per connection. The inner block ends the Connection, and with it the
// TLS session, before the socket is closed.
void TestHttpServer::Serve(int fd) {
    {
        Connection connection(fd, tls_);
        std::string data;
        std::size_t headerEnd = std::string::npos;
        char buffer[16 * 1024];
        // Reads until the blank line after the headers; a peer that sends 64 KiB without one gets
        // no answer.
        while (connection.ok() && (headerEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < 65536) {
            const std::size_t n = connection.Read(buffer, sizeof buffer);
            if (n == 0) break;
            data.append(buffer, n);
        }
        if (headerEnd != std::string::npos) {
            ReceivedRequest request;
            const std::string head = data.substr(0, headerEnd);
            const std::size_t lineEnd = head.find("\r\n");
            const std::string line = head.substr(0, lineEnd);
            const std::size_t firstSpace = line.find(' ');
            const std::size_t secondSpace = line.find(' ', firstSpace + 1);
            request.method = line.substr(0, firstSpace);
            // For "GET /echo HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters
            // from position 4.
            request.path = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            std::size_t contentLength = 0;
            // Here `at` points to the line break before a header, and the 2 skips it. The last
            // header has no break after it, so `next` is npos, the rest of the text is taken and
            // the loop ends.
            for (std::size_t at = lineEnd; at != std::string::npos && at < head.size();) {
                const std::size_t next = head.find("\r\n", at + 2);
                const std::string header = head.substr(at + 2, next == std::string::npos ? next : next - at - 2);
                const std::size_t colon = header.find(':');
                if (colon != std::string::npos) {
                    const std::string name = Lower(header.substr(0, colon));
                    std::string value = header.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    if (name == "content-length") contentLength = std::stoul(value);
                    if (name == "content-type") request.contentType = value;
                }
                at = next;
            }
            // The reads above may have gone past the headers, so the body starts with what is
            // already there, after the 4 bytes of the blank line.
            request.body = data.substr(headerEnd + 4);
            // Without a Content-Length header the length stays zero and nothing more is read.
            while (request.body.size() < contentLength) {
                const std::size_t n = connection.Read(buffer, sizeof buffer);
                if (n == 0) break;
                request.body.append(buffer, n);
            }
            {
                // Recorded before the answer goes out, so a test that has seen the answer also
                // finds the request.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            Respond(connection, request);
        }
    }
    // Unlisting and closing happen under one lock. Otherwise the destructor could shut down a
    // descriptor number that already belongs to something else.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    close(fd);
}

void TestHttpServer::SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

// The responder is asked first, then the built-in paths, then the registered answers; anything
// else gets a 404.
void TestHttpServer::Respond(Connection& connection, const ReceivedRequest& request) {
    auto reply = [&](int status, const std::string& body) {
        connection.Write("HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                         "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    {
        // The responder runs with the mutex held, so it must not call the server's methods that
        // lock it. If it returns no answer, the request goes on to the paths below.
        std::lock_guard lock(mutex_);
        if (responder_)
            if (auto answer = responder_(request)) return reply(answer->first, answer->second);
    }
    if (request.path == "/echo") return reply(200, request.body);
    // Nothing is written, so the client sees the connection end without an answer.
    if (request.path == "/close") return;
    // Matches any path that starts with /hang. Waiting releases the mutex, and only the
    // destructor's stopping flag ends the wait.
    if (request.path.rfind("/hang", 0) == 0) {
        std::unique_lock lock(mutex_);
        ++hanging_;
        changed_.wait(lock, [&] { return stopping_; });
        --hanging_;
        return;
    }
    if (request.path == "/huge" || request.path == "/huge-chunked") {
        constexpr std::size_t kHuge = 64 * 1024 * 1024;
        const bool chunked = request.path == "/huge-chunked";
        std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        head +=
            chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: " + std::to_string(kHuge) + "\r\n\r\n";
        // A client that stops at its size limit closes the connection; the failed write then ends
        // the work early, here and in the loop.
        if (!connection.Write(head)) return;
        const std::string block(64 * 1024, 'x');
        char size[32];
        // Chunk sizes are written in hexadecimal: a block of 65536 bytes gives "10000".
        std::snprintf(size, sizeof size, "%zx\r\n", block.size());
        for (std::size_t sent = 0; sent < kHuge; sent += block.size()) {
            if (chunked && !connection.Write(size)) return;
            if (!connection.Write(block)) return;
            if (chunked && !connection.Write("\r\n")) return;
        }
        // A chunk of size zero marks the end of the body.
        if (chunked) connection.Write("0\r\n\r\n");
        return;
    }
    if (request.path == "/together") {
        std::unique_lock lock(mutex_);
        // With a count of 3, the first two requests wait. The third resets the counter, moves to
        // the next round and wakes them. Waiters compare the round and not the counter, which is
        // already back at zero when they wake.
        const int round = togetherRound_;
        if (++togetherWaiting_ >= togetherCount_) {
            togetherWaiting_ = 0;
            ++togetherRound_;
            changed_.notify_all();
        } else {
            changed_.wait(lock, [&] { return stopping_ || togetherRound_ != round; });
            if (stopping_) return;
        }
        // Released before writing, so the woken requests can be answered side by side.
        lock.unlock();
        return reply(200, "together");
    }
    std::optional<Reply> known;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock, so a slow write does not hold up the other threads.
        if (auto it = replies_.find(request.path); it != replies_.end()) known = it->second;
    }
    if (known) return reply(known->status, known->body);
    reply(404, "not found");
}

}  // namespace engine::test
