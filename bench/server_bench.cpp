// The promoter server answering registrations (command 10001) and score posts (command 20002) from many loopback
// clients at once, each on its own keep-alive connection (all driven by a few threads), with every write in the
// database before it is answered.
// By default one server runs in process on a fresh SQLite file; with VEXOR_BENCH_SERVER_PORTS ("port,port...")
// the clients go round-robin to servers started outside (bench/server_load.sh: two servers on one PostgreSQL
// database), which must share the ID token secret below. Board reads (command 30004) over 1,000,000 players run in
// process only.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core/error.hpp>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/board_players.h"
#include "engine/services/id_token.h"
#include "server/promoter_server.h"
#include "server/server_clock.h"

namespace {

using namespace vexor::server;
namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

constexpr char kSecret[] = "bench-secret-of-the-game-services";
constexpr std::int64_t kUnixNow = 1'728'993'600;
/// The in-process server's threads: more only contend for the cores with the load and the writer.
constexpr int kServerThreads = 4;

/// A minimal HTTP/1.1 client on one keep-alive connection: form posts, answers with a Content-Length.
class LoopbackClient {
public:
    explicit LoopbackClient(int port) : port_(port) {}
    ~LoopbackClient() { Close(); }

    /// The status of the answer to a form post of `body` to "/API", with the answer's body in `answer`.
    int Post(const std::string& body, std::string* answer = nullptr) {
        const std::string request =
            "POST /API HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0) Connect();
            const int status = Exchange(request, answer);
            if (status > 0) return status;
            Close();  // the server ended the kept-alive connection: once more on a fresh one
        }
        return 0;
    }

private:
    void Connect() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        buffer_.clear();
    }

    int Exchange(const std::string& request, std::string* answer) {
        if (fd_ < 0 ||
            ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return 0;
        std::size_t headerEnd;
        while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!Receive()) return 0;
        const std::string head = buffer_.substr(0, headerEnd);
        const auto lengthAt = head.find("Content-Length: ");
        const std::size_t length = lengthAt == std::string::npos ? 0 : std::stoul(head.substr(lengthAt + 16));
        while (buffer_.size() < headerEnd + 4 + length)
            if (!Receive()) return 0;
        if (answer) *answer = buffer_.substr(headerEnd + 4, length);
        buffer_.erase(0, headerEnd + 4 + length);
        const int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
        if (head.find("Connection: close") != std::string::npos) Close();
        return status;
    }

    bool Receive() {
        char chunk[4096];
        const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int port_;
    int fd_ = -1;
    std::string buffer_;
};

std::string Field(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\":\"");
    if (at == std::string::npos) throw std::runtime_error("no " + name + " in " + json);
    const auto start = at + name.size() + 4;
    return json.substr(start, json.find('"', start) - start);
}

struct Contestant {
    std::string accountId;
    std::string accessToken;
};

/// The servers under load: those of VEXOR_BENCH_SERVER_PORTS, or one in process over a fresh SQLite file.
struct WriteTarget {
    /// `fill`, when given, writes the fresh database before the server opens it (in process only).
    explicit WriteTarget(int clients, const std::function<void(const std::filesystem::path&)>& fill = nullptr)
        : clock(engine::DateTime(2024, 10, 15, 12, 0), kUnixNow) {
        if (const char* given = std::getenv("VEXOR_BENCH_SERVER_PORTS"); given && !fill) {
            std::stringstream list(given);
            for (std::string port; std::getline(list, port, ',');)
                ports.push_back(std::stoi(port));
            if (ports.empty()) throw std::runtime_error("VEXOR_BENCH_SERVER_PORTS lists no port");
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        ServerOptions options;
        options.settings.apiKey = std::string(64, 'b');
        options.settings.idTokenSecret = kSecret;
        // No thread waits for a write: a few serve any number of connections (and bound the reading connections).
        options.settings.workerThreads = kServerThreads;
        options.databaseFile = folder / "promoter.db";
        if (fill) fill(options.databaseFile);
        server = std::make_unique<PromoterServer>(options, clock, nullptr);
        std::string error;
        if (!server->Start(0, &error)) throw std::runtime_error(error);
        ports.push_back(server->Port());
    }
    ~WriteTarget() {
        server.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    /// The port of a client's server.
    int PortOf(int client) const { return ports[static_cast<std::size_t>(client) % ports.size()]; }

    std::filesystem::path folder;
    SettableServerClock clock;
    std::unique_ptr<PromoterServer> server;
    std::vector<int> ports;
};

/// Names no earlier run on a shared database used.
std::string RunPrefix() {
    static std::atomic<int> runs{0};
    return "b" + std::to_string(::getpid()) + "t" + std::to_string(std::time(nullptr)) + "r" + std::to_string(++runs);
}

/// One contestant per client, registered and entered through the client's server.
std::vector<Contestant> EnterContestants(const WriteTarget& target, int clients, const std::string& prefix) {
    std::vector<Contestant> contestants(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    constexpr int kSetupThreads = 16;
    for (int t = 0; t < kSetupThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<LoopbackClient>> byServer;
            for (const int port : target.ports)
                byServer.push_back(std::make_unique<LoopbackClient>(port));
            for (int i = t; i < clients; i += kSetupThreads) {
                LoopbackClient& client = *byServer[static_cast<std::size_t>(i) % byServer.size()];
                const std::string name = prefix + "p" + std::to_string(i);
                const std::string account = prefix + "g" + std::to_string(i);
                // A server outside runs on the machine's clock, the one in process on the benchmark's.
                const std::int64_t now = target.server ? kUnixNow : static_cast<std::int64_t>(std::time(nullptr));
                const std::string token = engine::IssueIdToken({account, name + "@x.org", now, now + 3600}, kSecret);
                client.Post("cid=10001&user_name=" + name);
                std::string answer;
                if (client.Post("cid=10001&user_gids=" + account + "&user_name=" + name + "&user_token=" + token +
                                    "&user_born=2013-05-01&app_version=7",
                                &answer) != 200) {
                    ++failures;
                    continue;
                }
                contestants[static_cast<std::size_t>(i)] = {account, Field(answer, "access_token")};
            }
        });
    }
    for (auto& t : threads)
        t.join();
    if (failures > 0) throw std::runtime_error("competition entries failed: " + std::to_string(failures.load()));
    return contestants;
}

using RequestBody = std::function<std::string(int client, int request, int iteration)>;

/// One keep-alive connection of the load: sends its requests one after another (request i of an iteration from
/// client i % clients), each when the answer to the one before has come, and keeps their latencies. Runs on the
/// load's few threads, never blocking one: the figure is the server's, not the cost of a thread per client.
class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    LoadConnection(net::io_context& io, tcp::endpoint server, int client, int clients, int posts, int iteration,
                   const RequestBody& body)
        : socket_(io), server_(server), client_(client), clients_(clients), posts_(posts), iteration_(iteration),
          body_(body), next_(client) {}

    /// Connects (before the clock starts, like a client that was already there).
    void Connect() {
        beast::error_code ec;
        socket_.connect(server_, ec);
        if (!ec) socket_.set_option(tcp::no_delay(true), ec);
        if (ec) throw std::runtime_error("cannot connect to the server: " + ec.message());
    }

    void Start() { Send(); }

    const std::vector<double>& LatenciesMs() const { return latenciesMs_; }
    long Failures() const { return failures_; }

private:
    void Send() {
        if (next_ >= posts_) return;
        if (!socket_.is_open()) {
            buffer_.clear();
            try {
                Connect();
            } catch (const std::runtime_error&) {
                return Fail();
            }
        }
        const std::string body = body_(client_, next_, iteration_);
        request_ =
            "POST /API HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        sent_ = std::chrono::steady_clock::now();
        net::async_write(socket_, net::buffer(request_),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Fail();
                             self->Receive();
                         });
    }

    /// Reads until the answer is whole (its header and its Content-Length of body).
    void Receive() {
        const std::size_t headerEnd = buffer_.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            const std::string_view head(buffer_.data(), headerEnd);
            const auto lengthAt = head.find("Content-Length: ");
            const std::size_t length =
                lengthAt == std::string::npos ? 0 : std::strtoul(buffer_.c_str() + lengthAt + 16, nullptr, 10);
            if (buffer_.size() >= headerEnd + 4 + length) return Answered(headerEnd, length);
        }
        socket_.async_read_some(net::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->Fail();
            self->buffer_.append(self->chunk_.data(), n);
            self->Receive();
        });
    }

    void Answered(std::size_t headerEnd, std::size_t length) {
        latenciesMs_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent_).count());
        const std::string_view head(buffer_.data(), headerEnd);
        if (head.size() < 12 || head.substr(9, 3) != "200") ++failures_;
        const bool closing = head.find("Connection: close") != std::string_view::npos;
        buffer_.erase(0, headerEnd + 4 + length);
        if (closing) Close();
        next_ += clients_;
        Send();
    }

    /// A broken exchange fails its request; the next goes on a fresh connection.
    void Fail() {
        ++failures_;
        Close();
        next_ += clients_;
        Send();
    }

    void Close() {
        beast::error_code ignored;
        socket_.close(ignored);
        buffer_.clear();
    }

    tcp::socket socket_;
    tcp::endpoint server_;
    int client_, clients_, posts_, iteration_;
    const RequestBody& body_;
    int next_;
    std::string request_;
    std::string buffer_;
    std::array<char, 4096> chunk_{};
    std::chrono::steady_clock::time_point sent_;
    std::vector<double> latenciesMs_;
    long failures_ = 0;
};

/// Threads of the load generator, whatever the number of connections.
constexpr int kLoadThreads = 2;

/// Runs `posts` requests over `clients` connections each iteration (request i from client i % clients, its body
/// from `body`) and reports requests per second and the latency percentiles; a request not answered 200 fails the
/// run.
void DriveWrites(benchmark::State& state, const WriteTarget& target, int posts, int clients, const RequestBody& body) {
    std::vector<double> latenciesMs;
    double seconds = 0;
    long failures = 0;
    int iteration = 0;
    for (auto _ : state) {
        net::io_context io(kLoadThreads);
        std::vector<std::shared_ptr<LoadConnection>> connections;
        for (int c = 0; c < clients; ++c) {
            const tcp::endpoint server(net::ip::address_v4::loopback(),
                                       static_cast<unsigned short>(target.PortOf(c)));
            connections.push_back(std::make_shared<LoadConnection>(io, server, c, clients, posts, iteration, body));
            connections.back()->Connect();
        }
        const auto start = std::chrono::steady_clock::now();
        for (const auto& connection : connections)
            connection->Start();
        std::vector<std::thread> threads;
        for (int t = 0; t < kLoadThreads; ++t)
            threads.emplace_back([&io] { io.run(); });
        for (auto& t : threads)
            t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& connection : connections) {
            latenciesMs.insert(latenciesMs.end(), connection->LatenciesMs().begin(), connection->LatenciesMs().end());
            failures += connection->Failures();
        }
        ++iteration;
    }

    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto at = [&](std::size_t permille) {
        return latenciesMs.empty() ? 0.0 : latenciesMs[latenciesMs.size() * permille / 1000];
    };
    state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(latenciesMs.size()) / seconds);
    state.counters["p99_ms"] = at(990);
    state.counters["p50_ms"] = at(500);
    state.counters["servers"] = static_cast<double>(target.ports.size());
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0) state.SkipWithError("some writes were not answered 200");
}

/// Args: requests per iteration, connections.
void BM_ServerScorePosts(benchmark::State& state) {
    const auto posts = static_cast<int>(state.range(0));
    const auto clients = static_cast<int>(state.range(1));
    const WriteTarget target(clients);
    const auto contestants = EnterContestants(target, clients, RunPrefix());
    std::vector<std::string> prefixes;
    for (const Contestant& me : contestants)
        prefixes.push_back("cid=20002&user_gids=" + me.accountId + "&user_token=" + me.accessToken);
    DriveWrites(state, target, posts, clients, [&](int client, int i, int) {
        return prefixes[static_cast<std::size_t>(client)] + "&game_id=" + std::to_string(1 + i % 15) +
               "&user_score=" + std::to_string(i) + "&app_version=7";
    });
}

/// Args: requests per iteration, connections. Every request registers a new name.
void BM_ServerRegistrations(benchmark::State& state) {
    const auto posts = static_cast<int>(state.range(0));
    const auto clients = static_cast<int>(state.range(1));
    const WriteTarget target(clients);
    const std::string prefix = RunPrefix();
    DriveWrites(state, target, posts, clients, [&](int, int i, int iteration) {
        return "cid=10001&app_version=7&user_name=" + prefix + "i" + std::to_string(iteration) + "n" +
               std::to_string(i);
    });
}

/// Args: requests per iteration, connections. Overall board reads (command 30004, the top 100 and the asking
/// player's place) with 1,000,000 players and 10,000 contestants, asked by players spread over all of them (most
/// without a place, some ranked anywhere). In process only.
void BM_ServerBoardReads(benchmark::State& state) {
    const auto reads = static_cast<int>(state.range(0));
    const auto clients = static_cast<int>(state.range(1));
    constexpr std::int64_t kPlayers = 1'000'000, kContestants = 10'000;
    const WriteTarget target(clients, [](const std::filesystem::path& file) {
        vexor::bench::WriteBoardPlayers(file, kPlayers, kContestants);
    });
    DriveWrites(state, target, reads, clients, [&](int, int i, int iteration) {
        // Every 50th read from a contestant, the others from players anywhere.
        const std::int64_t n = static_cast<std::int64_t>(i) * 7919 + iteration;
        const std::int64_t player = i % 50 == 0 ? 1 + n % kContestants : 1 + n % kPlayers;
        return "cid=30004&user_name=player" + std::to_string(player);
    });
}

/// Requests per iteration and connections: 32, 256 and 2,000 connections.
void Loads(benchmark::internal::Benchmark* load) {
    load->Args({10000, 32})->Args({20000, 256})->Args({20000, 2000})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ServerRegistrations)->Apply(Loads);
BENCHMARK(BM_ServerScorePosts)->Apply(Loads);
BENCHMARK(BM_ServerBoardReads)->Apply(Loads);

}  // namespace
