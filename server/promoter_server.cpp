#include "server/promoter_server.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/api_handler.h"
#include "server/byte_range.h"
#include "server/content_folder.h"
#include "server/database.h"
#include "server/kivet_values.h"
#include "server/promoter_store.h"
#include "server/store_database.h"

namespace vexor::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr char kLoopback[] = "127.0.0.1";
/// Reading connections: an embedded file is read by as many threads as a machine has cores; a shared database
/// also serves the other servers, within its own connection limit.
constexpr std::size_t kMaxSqliteReaders = 16;
constexpr std::size_t kMaxPostgresReaders = 8;
constexpr std::size_t kContentChunkBytes = 64 * 1024;
constexpr std::size_t kMaxLoggedPathLength = 160;
constexpr char kPlainText[] = "text/plain; charset=utf-8";
/// After an error answer the rest of the request is read and dropped for a while before the connection closes, so
/// that the client sees the answer instead of a reset.
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::chrono::milliseconds kLingerTime{1000};
/// Pipelined requests a connection answers in one go before it lets the others have their turn.
constexpr int kMaxInlineAnswers = 16;

/// Why the loopback `port` cannot be bound ("address already in use"), found by trying it the way the server does;
/// empty when that try succeeds (the server's own failure then had another cause).
std::string BindProblem(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    std::string problem;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) problem = std::strerror(errno);
    ::close(fd);
    if (!problem.empty()) problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0])));
    return problem;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsFormBody(std::string_view declared) {
    std::string type(declared);
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string_view expected = "application/x-www-form-urlencoded";
    return StartsWith(type, expected) && (type.size() == expected.size() || type[expected.size()] == ';');
}

std::string TooLarge(std::size_t limit) {
    return "the request body is larger than " + std::to_string(limit) + " bytes";
}

/// A path fit for the log: printable ASCII only, bounded.
std::string LoggedPath(std::string_view path) {
    std::string out;
    for (const char c : path.substr(0, kMaxLoggedPathLength))
        out.push_back(c > 0x20 && c < 0x7F ? c : '?');
    if (path.size() > kMaxLoggedPathLength) out += "...";
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The path of a request target, "%XX" decoded; nothing for a broken escape.
std::optional<std::string> DecodedPath(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string out;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            out.push_back(target[i]);
            continue;
        }
        if (i + 2 >= target.size()) return std::nullopt;
        const int high = HexValue(target[i + 1]);
        const int low = HexValue(target[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

/// What a request is answered with, before it becomes an HTTP message.
struct Reply {
    int status = 200;
    std::string contentType = kPlainText;
    std::string body;
    std::vector<std::pair<http::field, std::string>> fields;
    /// The connection ends after this answer (the rest of the request was not read, or cannot be trusted).
    bool close = false;
    /// A part of a content file, streamed instead of `body`.
    std::optional<OpenContentFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    /// HEAD: the length of what GET would send, without the bytes.
    bool headOnly = false;
    std::string cid;
};

Reply Refusal(int status, std::string reason, bool close = false) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(reason);
    reply.close = close;
    return reply;
}

std::string_view View(beast::string_view text) {
    return {text.data(), text.size()};
}

/// Everything a connection reaches of its server.
struct Core {
    Core(ServerOptions opts, const ServerClock& serverClock, ServerLogSink sink)
        : options(std::move(opts)), clock(serverClock), log(std::move(sink)) {}
    /// The writes still queued finish and hand their answers to the (stopped) context before it goes.
    ~Core() {
        api.reset();
        store.reset();
    }

    void Log(std::string_view line) {
        if (!log) return;
        std::lock_guard lock(logMutex);
        log(line);
    }

    void Open();
    void Accept();
    template <class Stream>
    void Serve(Stream stream);

    /// What to do with a request whose header has been read: nothing (read its body and answer), or an answer
    /// given without reading the body.
    std::optional<Reply> Route(const http::request_header<>& header, std::string_view path) const;
    /// Answers a request, at once or (a command that writes) once its write is durable: `answered` is called
    /// once, within this call or later on another thread.
    void Answer(const http::request<http::string_body>& request, std::string_view path,
                const std::function<void(Reply)>& answered);
    /// An answer given at once, or nothing when the command's answer goes to `answered` (as with Answer).
    std::optional<Reply> AnswerApi(const http::request<http::string_body>& request,
                                   const std::function<void(Reply)>& answered);
    /// The answer to a request whose handling failed with `failure`.
    Reply Failed(const std::exception_ptr& failure);
    Reply AnswerContent(const http::request<http::string_body>& request, std::string_view relative) const;

    ServerOptions options;
    const ServerClock& clock;
    ServerLogSink log;
    std::mutex logMutex;

    KivetValues kivets;
    std::unique_ptr<PromoterStore> store;
    std::unique_ptr<ApiHandler> api;
    std::unique_ptr<ContentFolder> content;
    std::optional<ssl::context> tls;

    std::mutex lifecycle;
    std::vector<std::thread> workers;
    bool started = false;
    std::atomic<int> port{0};
    std::atomic<std::size_t> connections{0};

    /// Declared last, so it goes first: the connections still queued in it are dropped while everything they use
    /// is alive.
    std::unique_ptr<net::io_context> io;
    std::optional<tcp::acceptor> acceptor;
};

/// One client connection: reads a request, answers it, and reads the next, so pipelined requests are answered in
/// the order they came. Every read and write has a deadline.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(Core& server, Stream stream) : server_(server), stream_(std::move(stream)) {
        ++server_.connections;
    }
    ~Session() { --server_.connections; }

    void Start() {
        if constexpr (kTls) {
            Lowest().expires_after(Limits().headerTimeout);
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) return self->Close();
                                        self->ReadNext();
                                    });
        } else {
            ReadNext();
        }
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    const HttpLimits& Limits() const { return server_.options.limits; }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

    /// Waits for the first byte of the next request under the idle deadline; the header deadline starts with it.
    void ReadNext() {
        if (buffer_.size() > 0) return ReadHeader();
        Lowest().expires_after(served_ == 0 ? Limits().headerTimeout : Limits().idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(Limits().maxHeaderBytes));
        parser_->body_limit(server_.options.settings.maxRequestBytes);
        method_ = "-";
        path_.clear();
        // A request that came whole (the usual case) is parsed from the buffer at once; only a partial one waits
        // for more under the header deadline.
        if (beast::error_code ec; ParseBuffered(ec)) return OnHeader(ec);
        Lowest().expires_after(Limits().headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                    self->OnHeader(ec);
                                });
    }

    /// Feeds the buffered bytes to the parser, up to the end of the header (or with `body`, of the message): true
    /// when it got there or failed (`ec`), false when it needs more bytes than are buffered.
    bool ParseBuffered(beast::error_code& ec, bool body = false) {
        const auto finished = [&] { return body ? parser_->is_done() : parser_->is_header_done(); };
        parser_->eager(body);
        while (!finished() && buffer_.size() > 0) {
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more) {
                ec = {};
                return false;
            }
            if (ec) return true;
            if (used == 0) return false;
        }
        return finished();
    }

    /// A broken request is answered when the HTTP layer saw the fault; a broken connection just ends.
    bool AnswerReadError(beast::error_code ec) {
        if (ec == http::error::header_limit)
            return Respond(Refusal(431, "the request header is too large", true)), true;
        if (ec == http::error::body_limit)
            return Respond(Refusal(413, TooLarge(server_.options.settings.maxRequestBytes), true)), true;
        // A client that went away mid-request, or a timeout, gets no answer.
        if (ec.category() != http::make_error_code(http::error::bad_target).category() ||
            ec == http::error::end_of_stream || ec == http::error::partial_message)
            return false;
        return Respond(Refusal(400, "bad request: " + ec.message(), true)), true;
    }

    void OnHeader(beast::error_code ec) {
        start_ = Clock::now();
        if (ec) {
            if (!AnswerReadError(ec)) Close();
            return;
        }
        const auto& header = parser_->get();
        method_ = std::string(header.method_string());
        const auto path = DecodedPath(View(header.target()));
        path_ = path ? *path : std::string(View(header.target()));
        if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) > Limits().maxHeaderFields)
            return Respond(Refusal(431, "too many request header fields", true));
        if (!path) return Respond(Refusal(400, "bad request: a broken escape in the path", true));
        // One length, given once: a repeated one (even equal) is how requests are smuggled past proxies.
        if (header.count(http::field::content_length) > 1 ||
            View(header[http::field::content_length]).find(',') != std::string_view::npos)
            return Respond(Refusal(400, "bad request: Content-Length given more than once", true));
        if (auto early = server_.Route(header, path_)) return Respond(std::move(*early));
        if (header[http::field::expect].size() > 0) {
            if (!beast::iequals(header[http::field::expect], "100-continue"))
                return Respond(Refusal(417, "only 100-continue is expected", true));
            if (!parser_->is_done()) {
                auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
                Lowest().expires_after(Limits().writeTimeout);
                http::async_write(stream_, *interim,
                                  [self = this->shared_from_this(), interim](beast::error_code ec, std::size_t) {
                                      if (ec) return self->Close();
                                      self->ReadBody();
                                  });
                return;
            }
        }
        ReadBody();
    }

    void ReadBody() {
        if (beast::error_code ec; ParseBuffered(ec, true)) {
            if (!ec) return AnswerRequest();
            if (!AnswerReadError(ec)) Close();
            return;
        }
        Lowest().expires_after(Limits().headerTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (!self->AnswerReadError(ec)) self->Close();
                return;
            }
            self->AnswerRequest();
        });
    }

    /// Has the request answered on this connection's strand: at once, or once its write is durable (no thread
    /// waits for that meanwhile). The next request is read only after this answer, so pipelined requests are
    /// answered in the order they came.
    void AnswerRequest() {
        struct Pending {
            std::mutex mutex;
            bool returned = false;
            std::optional<Reply> reply;
        };
        auto pending = std::make_shared<Pending>();
        server_.Answer(parser_->get(), path_, [self = this->shared_from_this(), pending](Reply reply) {
            {
                std::lock_guard lock(pending->mutex);
                if (!pending->returned) {
                    pending->reply = std::move(reply);
                    return;
                }
            }
            net::post(self->stream_.get_executor(),
                      [self, reply = std::move(reply)]() mutable { self->Respond(std::move(reply)); });
        });
        std::optional<Reply> now;
        {
            std::lock_guard lock(pending->mutex);
            pending->returned = true;
            now = std::move(pending->reply);
        }
        if (now) Respond(std::move(*now));
    }

    void Respond(Reply reply) {
        reply_ = std::move(reply);
        const bool keepAlive = !reply_.close && parser_ && parser_->is_header_done() && parser_->get().keep_alive();
        reply_.close = !keepAlive;
        const unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        if (reply_.file) return WriteFileHeader(version);

        auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply_.status),
                                                                            version);
        message->set(http::field::content_type, reply_.contentType);
        for (const auto& [field, value] : reply_.fields)
            message->set(field, value);
        message->keep_alive(keepAlive);
        if (reply_.headOnly) {
            message->content_length(reply_.length);
        } else {
            message->body() = std::move(reply_.body);
            message->prepare_payload();
        }
        if (reply_.headOnly) {
            // HEAD: the header alone, with the length GET would have.
            auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*message);
            Lowest().expires_after(Limits().writeTimeout);
            http::async_write_header(
                stream_, *serializer,
                [self = this->shared_from_this(), message, serializer](beast::error_code ec, std::size_t) {
                    self->Written(ec);
                });
            return;
        }
        auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*message);
        if constexpr (!kTls) {
            // A short answer almost always fits the socket's buffer: it is written at once instead of through the
            // scheduler, and what does not fit goes on asynchronously from where the write stopped.
            beast::error_code ec;
            auto& socket = Lowest().socket();
            socket.non_blocking(true, ec);
            if (!ec) http::write(socket, *serializer, ec);
            if (ec != net::error::would_block && ec != net::error::try_again) return Written(ec, true);
        }
        Lowest().expires_after(Limits().writeTimeout);
        http::async_write(stream_, *serializer,
                          [self = this->shared_from_this(), message, serializer](beast::error_code ec, std::size_t) {
                              self->Written(ec);
                          });
    }

    void WriteFileHeader(unsigned version) {
        fileMessage_.emplace(static_cast<http::status>(reply_.status), version);
        fileMessage_->set(http::field::content_type, reply_.contentType);
        for (const auto& [field, value] : reply_.fields)
            fileMessage_->set(field, value);
        fileMessage_->keep_alive(!reply_.close);
        fileMessage_->content_length(reply_.length);
        fileMessage_->body().data = nullptr;
        fileMessage_->body().more = true;
        fileSerializer_.emplace(*fileMessage_);
        Lowest().expires_after(Limits().writeTimeout);
        http::async_write_header(stream_, *fileSerializer_,
                                 [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec) return self->Close();
                                     if (self->reply_.length == 0) return self->FileDone();
                                     self->WriteFileChunk();
                                 });
    }

    void WriteFileChunk() {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(reply_.length, kContentChunkBytes));
        const auto n = ::pread(reply_.file->Fd(), chunk_.data(), wanted, static_cast<off_t>(reply_.offset));
        // A file that shrank or failed mid-way ends the connection rather than padding the body.
        if (n <= 0) return Close();
        reply_.offset += static_cast<std::uint64_t>(n);
        reply_.length -= static_cast<std::uint64_t>(n);
        fileMessage_->body().data = chunk_.data();
        fileMessage_->body().size = static_cast<std::size_t>(n);
        fileMessage_->body().more = reply_.length > 0;
        Lowest().expires_after(Limits().writeTimeout);
        http::async_write(stream_, *fileSerializer_,
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec == http::error::need_buffer) ec = {};
                              if (ec) return self->Close();
                              if (self->reply_.length == 0) return self->FileDone();
                              self->WriteFileChunk();
                          });
    }

    void FileDone() {
        fileSerializer_.reset();
        fileMessage_.reset();
        reply_.file.reset();
        Written({});
    }

    /// `atOnce`: the answer was written at once, within the handler that read its request.
    void Written(beast::error_code ec, bool atOnce = false) {
        LogAnswer();
        if (ec) return Close();
        ++served_;
        if (reply_.close) return Linger();
        parser_.reset();
        // Pipelined requests answered at once would nest one call chain per request: after a few, the next goes
        // through the scheduler, which also lets other connections have their turn.
        inlineRun_ = atOnce ? inlineRun_ + 1 : 0;
        if (inlineRun_ >= kMaxInlineAnswers && buffer_.size() > 0) {
            inlineRun_ = 0;
            return net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->ReadNext(); });
        }
        ReadNext();
    }

    void LogAnswer() {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
        server_.Log(LoggedPath(method_) + " " + LoggedPath(path_.empty() ? "-" : path_) + " cid=" +
                    (reply_.cid.empty() ? "-" : reply_.cid) + " " + std::to_string(reply_.status) + " " +
                    std::to_string(ms) + "ms");
    }

    /// Ends the sending side, then reads and drops what the client still sends (bounded in bytes and time), so
    /// that the answer is not lost to a reset of unread data.
    void Linger() {
        if constexpr (kTls) {
            Lowest().expires_after(kLingerTime);
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->Close(); });
        } else {
            beast::error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            Lowest().expires_after(kLingerTime);
            Drain();
        }
    }

    void Drain() {
        Lowest().async_read_some(net::buffer(chunk_), [self = this->shared_from_this()](beast::error_code ec,
                                                                                        std::size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ >= kLingerBytes) return self->Close();
            self->Drain();
        });
    }

    void Close() {
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    Core& server_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Reply reply_;
    std::optional<http::response<http::buffer_body>> fileMessage_;
    std::optional<http::response_serializer<http::buffer_body>> fileSerializer_;
    std::array<char, kContentChunkBytes> chunk_{};
    std::string method_ = "-";
    std::string path_;
    Clock::time_point start_ = Clock::now();
    std::size_t served_ = 0;
    std::size_t drained_ = 0;
    /// Answers written at once in a row, without going through the scheduler.
    int inlineRun_ = 0;
};


void Core::Open() {
    const ServerSettings& settings = options.settings;
    if (!settings.gameDataFile.empty()) {
        std::string error;
        auto loaded = KivetValues::Load(settings.gameDataFile, &error);
        if (!loaded) throw std::runtime_error(error);
        kivets = std::move(*loaded);
    }
    try {
        const auto pooled = std::min<std::size_t>(
            options.databaseUrl.empty() ? kMaxSqliteReaders : kMaxPostgresReaders,
            static_cast<std::size_t>(std::max(1, settings.workerThreads)));
        const std::string location = options.databaseUrl.empty() ? options.databaseFile.string() : options.databaseUrl;
        store = std::make_unique<PromoterStore>(location, pooled, options.writeLockWait, &kivets);
    } catch (const StoreError& e) {
        // Each reason names the database once (a URL without its password).
        const std::string file =
            DisplayedLocation(options.databaseUrl.empty() ? options.databaseFile.string() : options.databaseUrl);
        const std::string what = e.what();
        throw std::runtime_error(what.find(file) == std::string::npos ? "the database " + file + ": " + what : what);
    }
    api = std::make_unique<ApiHandler>(options.settings, *store, kivets, clock);
    if (options.contentFolder) content = std::make_unique<ContentFolder>(*options.contentFolder);

    if (options.tls) {
        const std::string refused = "cannot use the TLS certificate " + options.tls->certificate.string() +
                                    " with the key " + options.tls->privateKey.string();
        tls.emplace(ssl::context::tls_server);
        beast::error_code ec;
        tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        tls->use_certificate_chain_file(options.tls->certificate.string(), ec);
        if (!ec) tls->use_private_key_file(options.tls->privateKey.string(), ssl::context::pem, ec);
        if (ec || SSL_CTX_check_private_key(tls->native_handle()) != 1) throw std::runtime_error(refused);
    }
    io = std::make_unique<net::io_context>(std::max(1, settings.workerThreads));
}

void Core::Accept() {
    acceptor->async_accept(net::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (!ec) {
            if (connections.load() >= options.limits.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                socket.set_option(tcp::no_delay(true), ec);
                if (tls) {
                    Serve(beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls));
                } else {
                    Serve(beast::tcp_stream(std::move(socket)));
                }
            }
        }
        Accept();
    });
}

template <class Stream>
void Core::Serve(Stream stream) {
    std::make_shared<Session<Stream>>(*this, std::move(stream))->Start();
}

std::optional<Reply> Core::Route(const http::request_header<>& header, std::string_view path) const {
    const auto method = header.method();
    const bool read = method == http::verb::get || method == http::verb::head;
    if (path == "/API") {
        if (method == http::verb::post) return std::nullopt;
        Reply reply = Refusal(405, "use POST for /API", true);
        reply.fields.emplace_back(http::field::allow, "POST");
        return reply;
    }
    if (path == "/version.txt" || StartsWith(path, "/content/")) {
        if (read) return std::nullopt;
        Reply reply = Refusal(405, "use GET or HEAD here", true);
        reply.fields.emplace_back(http::field::allow, "GET, HEAD");
        return reply;
    }
    return Refusal(404, "not found", true);
}

void Core::Answer(const http::request<http::string_body>& request, std::string_view path,
                  const std::function<void(Reply)>& answered) {
    std::optional<Reply> reply;
    try {
        if (path == "/API") {
            reply = AnswerApi(request, answered);
        } else if (path == "/version.txt") {
            reply.emplace();
            reply->body = std::to_string(options.settings.appVersion);
            if (request.method() == http::verb::head) {
                reply->headOnly = true;
                reply->length = reply->body.size();
                reply->body.clear();
            }
        } else {
            reply = AnswerContent(request, path.substr(std::string_view("/content/").size()));
        }
    } catch (...) {
        reply = Failed(std::current_exception());
    }
    if (reply) answered(std::move(*reply));
}

Reply Core::Failed(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StoreBusy& e) {
        Log(std::string("database busy: ") + e.what());
        Reply busy = Refusal(503, "the server is busy; try again in a moment");
        busy.fields.emplace_back(http::field::retry_after, "1");
        return busy;
    } catch (const StoreError& e) {
        Log(std::string("database failure: ") + e.what());
    } catch (const std::exception& e) {
        Log(std::string("request failed: ") + e.what());
    } catch (...) {
        Log("request failed");
    }
    return Refusal(500, "server error");
}

std::optional<Reply> Core::AnswerApi(const http::request<http::string_body>& request,
                                     const std::function<void(Reply)>& answered) {
    if (!IsFormBody(View(request[http::field::content_type])))
        return Refusal(415, "the body must be application/x-www-form-urlencoded");
    const FormParse form = ParseFormBody(request.body());
    if (!form.fields) return Refusal(400, form.error);
    // Told once, here or when the write is durable; a read that fails before the write throws without telling.
    api->Handle(*form.fields, [this, answered](std::exception_ptr failure, ApiAnswer answer) {
        if (failure) return answered(Failed(failure));
        Reply reply;
        reply.status = answer.status;
        reply.body = std::move(answer.body);
        reply.contentType = std::move(answer.contentType);
        reply.cid = std::move(answer.cid);
        answered(std::move(reply));
    });
    return std::nullopt;
}

Reply Core::AnswerContent(const http::request<http::string_body>& request,
                                          std::string_view relative) const {
    if (!content || relative.empty()) return Refusal(404, "not found");
    auto file = content->Open(relative);
    if (!file) return Refusal(404, "not found");
    const std::uint64_t size = file->Size();
    Reply reply;
    reply.contentType = ContentFolder::ContentTypeOf(relative);
    reply.fields.emplace_back(http::field::accept_ranges, "bytes");
    reply.length = size;
    if (const auto range = request.find(http::field::range); range != request.end()) {
        const ByteRangeAnswer part = ReadByteRange(View(range->value()), size);
        if (part.kind == ByteRangeAnswer::Kind::Unsatisfiable) {
            Reply refused = Refusal(416, "the range starts past the end of the file");
            refused.fields.emplace_back(http::field::content_range, "bytes */" + std::to_string(size));
            return refused;
        }
        if (part.kind == ByteRangeAnswer::Kind::Partial) {
            reply.status = 206;
            reply.offset = part.first;
            reply.length = part.last - part.first + 1;
            reply.fields.emplace_back(http::field::content_range, "bytes " + std::to_string(part.first) + "-" +
                                                                      std::to_string(part.last) + "/" +
                                                                      std::to_string(size));
        }
    }
    if (request.method() == http::verb::head) {
        reply.headOnly = true;
        return reply;
    }
    reply.file = std::move(file);
    return reply;
}

}  // namespace

struct PromoterServer::Impl : Core {
    using Core::Core;
};

PromoterServer::PromoterServer(ServerOptions options, const ServerClock& clock, ServerLogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), clock, std::move(log))) {
    impl_->Open();
}

PromoterServer::~PromoterServer() {
    Stop();
}

namespace {

/// The freed memory a heap keeps for reuse before it is given back to the system.
constexpr int kHeapKeptBytes = 32 << 20;

/// By default a heap gives back what lies free at its top once that passes 128 KiB, and the heap of a busy writer
/// crosses that mark over and over: each time its pages are unmapped with a flush of every core's address cache,
/// which stalls all the server's threads (a third of the score posts' rate under load). A server keeps up to
/// 32 MiB free per heap instead; larger blocks still go back when they are freed.
void KeepFreedHeapMemory() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes); });
}

}  // namespace

bool PromoterServer::Start(int port, std::string* error) {
    std::lock_guard lock(impl_->lifecycle);
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (impl_->started) return fail("the server was started before");
    if (port < 0 || port > 65535) return fail("the port must be 0 to 65535");
    auto& acceptor = impl_->acceptor.emplace(*impl_->io);
    beast::error_code ec;
    const tcp::endpoint endpoint(net::ip::make_address(kLoopback), static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(impl_->options.limits.listenBacklog, ec);
    if (ec) {
        impl_->acceptor.reset();
        const std::string problem = port == 0 ? std::string() : BindProblem(port);
        return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(port) +
                    (problem.empty() ? std::string() : ": " + problem));
    }
    impl_->port = acceptor.local_endpoint().port();
    impl_->started = true;
    KeepFreedHeapMemory();
    impl_->Accept();
    const int threads = std::max(1, impl_->options.settings.workerThreads);
    for (int i = 0; i < threads; ++i)
        impl_->workers.emplace_back([io = impl_->io.get()] { io->run(); });
    return true;
}

void PromoterServer::Stop() {
    std::lock_guard lock(impl_->lifecycle);
    if (impl_->workers.empty()) return;
    // The answers being worked on finish; connections still waiting are dropped with the context.
    impl_->io->stop();
    for (std::thread& worker : impl_->workers)
        worker.join();
    impl_->workers.clear();
    beast::error_code ignored;
    impl_->acceptor->close(ignored);
}

int PromoterServer::Port() const {
    return impl_->port;
}

bool PromoterServer::UsesTls() const {
    return impl_->options.tls.has_value();
}

std::string PromoterServer::BaseAddress() const {
    return std::string(UsesTls() ? "https://" : "http://") + kLoopback + ":" + std::to_string(Port());
}

}  // namespace vexor::server
