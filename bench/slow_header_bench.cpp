// A normal request to the promoter server while 500 clients hold connections open mid-header (each sent a few
// bytes of its request line and stalls): the stalled ones hold no thread, so the probe is answered at once.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/promoter_server.h"
#include "server/server_clock.h"

namespace {

using namespace vexor::server;

// Opens a blocking IPv4 connection to the loopback address and hands the descriptor to the caller,
// who closes it. If socket() fails, its -1 makes connect() fail too, so both cases end in the one
// exception.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    return fd;
}

void BM_ProbeAmongSlowHeaders(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexor-slow-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    const std::filesystem::path folder = pattern;
    // Both arguments name the same instant: 1'728'993'600 is noon UTC on 15 October 2024.
    const SettableServerClock clock(engine::DateTime(2024, 10, 15, 12, 0), 1'728'993'600);
    ServerOptions options;
    options.settings.apiKey = std::string(64, 'b');
    options.settings.idTokenSecret = "bench-secret-of-the-game-services";
    options.databaseFile = folder / "promoter.db";
    auto server = std::make_unique<PromoterServer>(options, clock, nullptr);
    if (!server->Start(0)) throw std::runtime_error("cannot start the server");

    std::vector<int> stalled;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        stalled.push_back(Connect(server->Port()));
        // No blank line follows X-Slow, so the header never ends and the request stays incomplete.
        const std::string part = "GET /version.txt HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        ::send(stalled.back(), part.data(), part.size(), MSG_NOSIGNAL);
    }
    const std::string probe = "GET /version.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Each iteration times a whole exchange: connect, send, first bytes of the answer, close.
    for (auto _ : state) {
        const int fd = Connect(server->Port());
        ::send(fd, probe.data(), probe.size(), MSG_NOSIGNAL);
        char buffer[512];
        // "HTTP/1.1 200" is 12 characters long. The length test comes first, so an error (-1), a
        // closed connection (0) or a short read never gets as far as the comparison.
        if (::recv(fd, buffer, sizeof buffer, 0) < 12 || std::string(buffer, 12) != "HTTP/1.1 200")
            state.SkipWithError("the probe was not answered");
        ::close(fd);
    }
    for (const int fd : stalled)
        ::close(fd);
    // The server goes before its folder, because its database file lies in there.
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Real time is measured because the probe mostly waits on the server, which this thread's CPU time
// would miss.
BENCHMARK(BM_ProbeAmongSlowHeaders)->Arg(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
