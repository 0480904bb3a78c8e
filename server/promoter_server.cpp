#include "server/promoter_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/api_handler.h"
#include "server/content_folder.h"
#include "server/database.h"
#include "server/kivet_values.h"
#include "server/promoter_store.h"

namespace vexor::server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kLoopback[] = "127.0.0.1";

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
constexpr std::size_t kMaxDatabaseConnections = 8;
constexpr std::size_t kContentChunkBytes = 64 * 1024;
constexpr std::size_t kMaxLoggedPathLength = 160;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsFormBody(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string_view expected = "application/x-www-form-urlencoded";
    return StartsWith(type, expected) && (type.size() == expected.size() || type[expected.size()] == ';');
}

void Answer(httplib::Response& res, int status, std::string_view reason) {
    res.status = status;
    res.set_content(std::string(reason), "text/plain; charset=utf-8");
}

/// For answers given before the body was read: the client must not send another request on this connection.
void AnswerAndClose(httplib::Response& res, int status, std::string_view reason) {
    Answer(res, status, reason);
    res.set_header("Connection", "close");
}

/// The reason of an error the HTTP layer answers by itself.
std::string ReasonOf(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 413:
            return "the request is too large";
        case 414:
            return "the request line is too long";
        case 416:
            return "bad range";
        default:
            return "error " + std::to_string(status);
    }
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

}  // namespace

struct PromoterServer::Impl {
    struct Trace {
        Clock::time_point start;
        std::string cid;
    };

    Impl(ServerOptions opts, const ServerClock& serverClock, ServerLogSink sink)
        : options(std::move(opts)), clock(serverClock), log(std::move(sink)) {}

    void Log(std::string_view line) {
        if (!log) return;
        std::lock_guard lock(logMutex);
        log(line);
    }

    void Open();
    void Route();
    httplib::Server::HandlerResponse PreRoute(const httplib::Request& req, httplib::Response& res);
    void HandleApi(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void HandleContent(const httplib::Request& req, httplib::Response& res);
    void LogRequest(const httplib::Request& req, const httplib::Response& res);
    void SetCid(const httplib::Request& req, std::string cid);

    ServerOptions options;
    const ServerClock& clock;
    ServerLogSink log;
    std::mutex logMutex;

    KivetValues kivets;
    std::unique_ptr<PromoterStore> store;
    std::unique_ptr<ApiHandler> api;
    std::unique_ptr<ContentFolder> content;
    std::unique_ptr<httplib::Server> http;

    std::mutex lifecycle;
    std::thread listener;
    bool started = false;
    std::atomic<int> port{0};

    std::mutex traceMutex;
    std::unordered_map<const httplib::Request*, Trace> traces;
};

void PromoterServer::Impl::Open() {
    const ServerSettings& settings = options.settings;
    if (!settings.gameDataFile.empty()) {
        std::string error;
        auto loaded = KivetValues::Load(settings.gameDataFile, &error);
        if (!loaded) throw std::runtime_error(error);
        kivets = std::move(*loaded);
    }
    try {
        const auto connections = std::min<std::size_t>(kMaxDatabaseConnections, settings.workerThreads);
        store = std::make_unique<PromoterStore>(options.databaseFile, connections);
    } catch (const StoreError& e) {
        // Each reason names the database file once.
        const std::string file = options.databaseFile.string();
        const std::string what = e.what();
        throw std::runtime_error(what.find(file) == std::string::npos ? "the database " + file + ": " + what : what);
    }
    api = std::make_unique<ApiHandler>(options.settings, *store, kivets, clock);
    if (options.contentFolder) content = std::make_unique<ContentFolder>(*options.contentFolder);

    if (options.tls) {
        auto secure =
            std::make_unique<httplib::SSLServer>(options.tls->certificate.c_str(), options.tls->privateKey.c_str());
        if (!secure->is_valid())
            throw std::runtime_error("cannot use the TLS certificate " + options.tls->certificate.string() +
                                     " with the key " + options.tls->privateKey.string());
        http = std::move(secure);
    } else {
        http = std::make_unique<httplib::Server>();
    }
    Route();
}

void PromoterServer::Impl::Route() {
    const auto threads = static_cast<std::size_t>(options.settings.workerThreads);
    http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http->set_payload_max_length(options.settings.maxRequestBytes);
    http->set_keep_alive_max_count(100);
    // Headers and body go out in separate writes: without this each answer waits for the delayed ACK.
    http->set_tcp_nodelay(true);
    http->set_read_timeout(5);
    http->set_write_timeout(5);

    http->set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return PreRoute(req, res); });
    http->Post("/API", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) { HandleApi(req, res, reader); });
    http->Get("/version.txt", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(options.settings.appVersion), "text/plain; charset=utf-8");
    });
    http->Get(R"(/content/(.+))",
              [this](const httplib::Request& req, httplib::Response& res) { HandleContent(req, res); });

    http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(ReasonOf(res.status), "text/plain; charset=utf-8");
    });
    http->set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log("request failed: " + what);
        Answer(res, 500, "server error");
    });
    http->set_logger([this](const httplib::Request& req, const httplib::Response& res) { LogRequest(req, res); });
}

httplib::Server::HandlerResponse PromoterServer::Impl::PreRoute(const httplib::Request& req, httplib::Response& res) {
    {
        std::lock_guard lock(traceMutex);
        traces.insert_or_assign(&req, Trace{Clock::now(), {}});
    }
    using Result = httplib::Server::HandlerResponse;
    const bool read = req.method == "GET" || req.method == "HEAD";
    if (req.path == "/API") {
        if (req.method == "POST") {
            // A declared length past the limit is refused before a byte of the body is read.
            const std::string declared = req.get_header_value("Content-Length");
            const auto length = std::strtoull(declared.c_str(), nullptr, 10);
            if (declared.empty() || length <= options.settings.maxRequestBytes) return Result::Unhandled;
            AnswerAndClose(res, 413, TooLarge(options.settings.maxRequestBytes));
            return Result::Handled;
        }
        res.set_header("Allow", "POST");
        AnswerAndClose(res, 405, "use POST for /API");
        return Result::Handled;
    }
    if (req.path == "/version.txt" || StartsWith(req.path, "/content/")) {
        if (read) return Result::Unhandled;
        res.set_header("Allow", "GET, HEAD");
        AnswerAndClose(res, 405, "use GET or HEAD here");
        return Result::Handled;
    }
    AnswerAndClose(res, 404, "not found");
    return Result::Handled;
}

void PromoterServer::Impl::HandleApi(const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
    const std::size_t limit = options.settings.maxRequestBytes;
    std::string body;
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, std::size_t length) {
        if (body.size() + length > limit) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge || res.status == 413) return AnswerAndClose(res, 413, TooLarge(limit));
    if (!complete) return AnswerAndClose(res, 400, "the request body could not be read");
    if (!IsFormBody(req)) return Answer(res, 415, "the body must be application/x-www-form-urlencoded");

    const FormParse form = ParseFormBody(body);
    if (!form.fields) return Answer(res, 400, form.error);
    ApiAnswer answer;
    try {
        answer = api->Handle(*form.fields);
    } catch (const StoreError& e) {
        Log(std::string("database failure: ") + e.what());
        return Answer(res, 500, "server error");
    }
    SetCid(req, answer.cid);
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType);
}

void PromoterServer::Impl::HandleContent(const httplib::Request& req, httplib::Response& res) {
    if (!content) return Answer(res, 404, "not found");
    const std::string relative = req.matches[1];
    const auto file = content->Open(relative);
    if (!file) return Answer(res, 404, "not found");
    const std::string type = ContentFolder::ContentTypeOf(relative);
    if (file->Size() == 0) return res.set_content(std::string(), type);
    res.set_content_provider(static_cast<std::size_t>(file->Size()), type,
                             [file = *file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char buffer[kContentChunkBytes];
                                 const auto n = ::pread(file.Fd(), buffer, std::min(length, sizeof buffer),
                                                        static_cast<off_t>(offset));
                                 // A file that shrank or failed mid-way ends the connection rather than padding the
                                 // body.
                                 if (n <= 0) return false;
                                 return sink.write(buffer, static_cast<std::size_t>(n));
                             });
}

void PromoterServer::Impl::SetCid(const httplib::Request& req, std::string cid) {
    std::lock_guard lock(traceMutex);
    if (const auto it = traces.find(&req); it != traces.end()) it->second.cid = std::move(cid);
}

void PromoterServer::Impl::LogRequest(const httplib::Request& req, const httplib::Response& res) {
    std::optional<Trace> trace;
    {
        std::lock_guard lock(traceMutex);
        if (const auto it = traces.find(&req); it != traces.end()) {
            trace = std::move(it->second);
            traces.erase(it);
        }
    }
    const auto ms =
        trace ? std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - trace->start).count() : 0;
    const std::string cid = trace && !trace->cid.empty() ? trace->cid : "-";
    Log(LoggedPath(req.method) + " " + LoggedPath(req.path) + " cid=" + cid + " " + std::to_string(res.status) + " " +
        std::to_string(ms) + "ms");
}

PromoterServer::PromoterServer(ServerOptions options, const ServerClock& clock, ServerLogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), clock, std::move(log))) {
    impl_->Open();
}

PromoterServer::~PromoterServer() {
    Stop();
}

bool PromoterServer::Start(int port, std::string* error) {
    std::lock_guard lock(impl_->lifecycle);
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (impl_->started) return fail("the server was started before");
    if (port < 0 || port > 65535) return fail("the port must be 0 to 65535");
    httplib::Server& http = *impl_->http;
    const int bound = port == 0 ? http.bind_to_any_port(kLoopback) : (http.bind_to_port(kLoopback, port) ? port : -1);
    if (bound <= 0) {
        const std::string problem = port == 0 ? std::string() : BindProblem(port);
        return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(port) +
                    (problem.empty() ? std::string() : ": " + problem));
    }
    impl_->port = bound;
    impl_->started = true;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    impl_->listener = std::thread([&http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // Stop() only works on a running loop: wait until the listener has entered it (or given up).
    while (!http.is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void PromoterServer::Stop() {
    std::lock_guard lock(impl_->lifecycle);
    if (!impl_->listener.joinable()) return;
    impl_->http->stop();
    impl_->listener.join();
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
