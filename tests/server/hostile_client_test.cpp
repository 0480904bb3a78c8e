/*
 * Talks to the server over plain sockets, since these tests need stalled, malformed, oversized and
 * pipelined bytes that an HTTP client would not send. RawExchange opens a RawSocket, sends a
 * request and reads until the server closes; Statuses, HeaderOf and BodyOf then take the raw text
 * apart. A request given to RawExchange should therefore ask for Connection: close or draw an
 * error that ends the connection, or the read lasts until its timeout. Tests that change options_
 * call StartServer afterwards to put them into effect.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/server/server_test_support.h"
#include "tests/support/step_until.h"

namespace vexor::server::testing {
namespace {

/// A raw client connection to the server under test, closed on destruction.
class RawSocket {
public:
    // Does not throw: when the socket or the connection fails, connected_ stays false, and the
    // callers have to ask Connected().
    explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    // The source gives up its descriptor, so that its destructor does not close the connection the
    // new object now owns. The vectors of sockets below need this when they grow.
    RawSocket(RawSocket&& other) noexcept : fd_(other.fd_), connected_(other.connected_) { other.fd_ = -1; }
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // A send may take only part of the bytes, so the loop goes on with the rest.
            // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
            // SIGPIPE, which would end the test process.
            const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    /// Everything until the server closes the connection (or the tests' patience ends).
    std::string ReadToEnd() {
        std::string all;
        // The timeout starts anew with each wait, so it limits the silence between two pieces and
        // not the whole read. A reset ends the loop as a close does, and what came before it is
        // kept.
        while (WaitReadable()) {
            char buffer[4096];
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }

    /// Whether the server has closed the connection (a read gives the end or a reset).
    bool ClosedByServer() {
        // A connection that stays open and silent counts as not closed once the timeout has
        // passed.
        if (!WaitReadable()) return false;
        char byte;
        // Takes one byte if there is one, and then answers false. A server that sends an answer
        // before it closes therefore does not pass, which is how the tests tell a connection
        // dropped without an answer.
        return ::recv(fd_, &byte, 1, 0) <= 0;
    }

    bool WaitReadable(int milliseconds = kClientTimeoutSeconds * 1000) {
        pollfd p{fd_, POLLIN, 0};
        // poll also reports a hang-up or an error, so true means that a read will not block, not
        // that there is data.
        return ::poll(&p, 1, milliseconds) > 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

/// The status codes of the answers in `raw`, in order.
std::vector<int> Statuses(const std::string& raw) {
    std::vector<int> statuses;
    // Matches anywhere in the text, bodies included, so several answers on one connection are
    // found one after the other.
    const std::regex line(R"(HTTP/1\.1 (\d{3}) )");
    for (auto it = std::sregex_iterator(raw.begin(), raw.end(), line); it != std::sregex_iterator(); ++it)
        statuses.push_back(std::stoi((*it)[1]));
    return statuses;
}

std::string HeaderOf(const std::string& raw, const std::string& name) {
    // The line break in front keeps the name from matching the tail of a longer one, and case is
    // ignored. The name goes into the pattern unescaped, so it must hold no special characters. A
    // missing field gives an empty string, which the range cases use to expect no Content-Range.
    const std::regex field("\r\n" + name + ": ([^\r]*)\r\n", std::regex::icase);
    std::smatch match;
    return std::regex_search(raw, match, field) ? match[1].str() : std::string();
}

std::string BodyOf(const std::string& raw) {
    // Splits at the first blank line and skips its four bytes, so this fits a text with a single
    // answer; anything after that answer would count as its body.
    const auto end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

/// The resident memory of this process (the server runs in it), in bytes.
std::size_t ResidentBytes() {
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    // The first field is the total size, read only to get to the second, the resident pages. With
    // pages of 4096 bytes, 2560 of them are 10 MB.
    status >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string RawExchange(int port, const std::string& request) {
    RawSocket socket(port);
    // An empty result can mean a failed connection, a failed send or a close without an answer;
    // Statuses gives an empty list for all three.
    if (!socket.Connected() || !socket.Send(request)) return {};
    return socket.ReadToEnd();
}

using HostileClients = ServerTest;

TEST_F(HostileClients, SlowHeaderConnectionsHoldNoThreadAndEndAtTheirDeadline) {
    // Long enough for the 300 connections to be opened and the probe answered while they are still
    // stalled, and short enough for the test to wait for their end.
    options_.limits.headerTimeout = std::chrono::milliseconds(1500);
    StartServer();
    // Many more stalled clients than worker threads (16), each a few bytes into its request line.
    std::vector<RawSocket> stalled;
    for (int i = 0; i < 300; ++i) {
        stalled.emplace_back(port_);
        ASSERT_TRUE(stalled.back().Connected());
        // The last field has no line end and no blank line follows, so the server can never take
        // the header as complete.
        ASSERT_TRUE(stalled.back().Send("GET /version.txt HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    }
    // Answered while the 300 are open: if each of them held one of the 16 workers, none would be
    // left for this request.
    const Reply probe = Get("/version.txt");
    EXPECT_EQ(probe.status, 200) << probe.body;
    EXPECT_EQ(probe.body, "7");
    // A client that never finishes its header is dropped once its header deadline has passed.
    for (int i : {0, 150, 299})
        EXPECT_TRUE(stalled[static_cast<std::size_t>(i)].ClosedByServer()) << "connection " << i;
}

TEST_F(HostileClients, AnEndlessHeaderIsRefusedWithoutBeingKept) {
    RawSocket socket(port_);
    ASSERT_TRUE(socket.Connected());
    ::fcntl(socket.Fd(), F_SETFL, ::fcntl(socket.Fd(), F_GETFL) | O_NONBLOCK);
    // Taken once the connection is open, so that the growth measured at the end is that of sending
    // the header.
    const std::size_t before = ResidentBytes();
    const std::string start = "GET /version.txt HTTP/1.1\r\nHost: x\r\nX-Huge: ";
    const std::string filler(64 * 1024, 'a');
    constexpr std::size_t kHeaderBytes = 64u << 20;
    std::size_t sent = 0;
    bool answered = false;
    ASSERT_EQ(::send(socket.Fd(), start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    // Sends the 64 MB header as long as the server takes it, and stops at its answer.
    while (sent < kHeaderBytes && !answered) {
        pollfd p{socket.Fd(), POLLIN | POLLOUT, 0};
        // Waits for room to send or for something to read. If neither comes within the timeout,
        // the server has stopped reading without answering, and the test fails here.
        ASSERT_GT(::poll(&p, 1, kClientTimeoutSeconds * 1000), 0) << "neither answered nor read after " << sent;
        // Looked at before sending: once an answer or a close is there, more filler could only
        // meet a closed connection.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            answered = true;
        } else {
            const auto n = ::send(socket.Fd(), filler.data(), filler.size(), MSG_NOSIGNAL);
            // A failed send on the non-blocking socket is not counted; the next poll decides how
            // to go on.
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
    }
    ASSERT_TRUE(answered) << "the whole header was taken";
    char buffer[256] = {};
    const auto n = ::recv(socket.Fd(), buffer, sizeof buffer - 1, 0);
    ASSERT_GT(n, 12);
    // The version, a space and the three digits are 12 characters, which is why more than 12 bytes
    // had to arrive.
    EXPECT_EQ(std::string(buffer, 12), "HTTP/1.1 431");
    // Counts what the kernel took, not what the server read. The 16 MB leave room for the socket
    // buffers on both sides and are not the header limit itself.
    EXPECT_LT(sent, 16u << 20) << "the server read far past its header limit";
    EXPECT_LT(ResidentBytes(), before + (16u << 20)) << "the header was kept in memory";
}

TEST_F(HostileClients, HeaderFieldsAreCountedAndBounded) {
    std::string many = "GET /version.txt HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 100; ++i)
        many += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Statuses(RawExchange(port_, many + "\r\n")), std::vector<int>{431});
    // Host, Connection and 20 more make 22 fields, which are accepted, while the 101 above are
    // refused: the limit lies somewhere between.
    std::string few = "GET /version.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    for (int i = 0; i < 20; ++i)
        few += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Statuses(RawExchange(port_, few + "\r\n")), std::vector<int>{200});
}

TEST_F(HostileClients, BadContentLengthsAreRefused) {
    struct Case {
        const char* what;
        // Whole header lines with their line ends, so that a case can repeat the field or add
        // another one.
        std::string lengths;
    };
    const std::vector<Case> cases = {
        {"negative", "Content-Length: -1\r\n"},
        {"not a number", "Content-Length: abc\r\n"},
        {"a number and junk", "Content-Length: 23abc\r\n"},
        {"two different", "Content-Length: 23\r\nContent-Length: 24\r\n"},
        {"two equal", "Content-Length: 23\r\nContent-Length: 23\r\n"},
        {"a list", "Content-Length: 23, 23\r\n"},
        {"past 64 bits", "Content-Length: 99999999999999999999999\r\n"},
        {"with chunking", "Content-Length: 23\r\nTransfer-Encoding: chunked\r\n"},
    };
    for (const Case& c : cases) {
        // The body is exactly 23 bytes long, so the cases that say 23 are refused for the way the
        // length is given and not for a wrong number.
        const std::string request = "POST /API HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                                    c.lengths + "\r\ncid=10001&user_name=len";
        const std::string raw = RawExchange(port_, request);
        // Exactly one status: if the server went on reading after the refusal, the body could be
        // taken for a second request and answered too.
        EXPECT_EQ(Statuses(raw), std::vector<int>{400}) << c.what << ":\n" << raw;
    }
    EXPECT_EQ(Post({{"cid", "10001"}, {"user_name", "len"}}).status, 200) << "no refused request registered the name";
}

TEST_F(HostileClients, PipelinedRequestsAreAllAnsweredInOrder) {
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "cid=10001&user_name=piper";
    // The length is counted from the body (25 bytes here), because the next request starts right
    // behind it and a wrong count would shift all that follow.
    const std::string post = "POST /API HTTP/1.1\r\nHost: x\r\n" + form + "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string raw = RawExchange(port_, "GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n" + post + post +
                                                   "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n" +
                                                   "GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    // The first registration wins and the second finds the name taken: the order of answers is the order sent.
    // The 404 ends the connection, so the last request is not answered.
    EXPECT_EQ(Statuses(raw), (std::vector<int>{200, 200, 422, 404})) << raw;
}

TEST_F(HostileClients, ConnectionsPastTheLimitAreClosedOnArrival) {
    options_.limits.maxConnections = 3;
    StartServer();
    std::vector<RawSocket> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(port_);
        ASSERT_TRUE(held.back().Send("GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        // Waiting for the answer makes sure that the server has taken and counted this connection
        // before the next one arrives.
        ASSERT_TRUE(held.back().WaitReadable());  // served, and kept alive
    }
    RawSocket extra(port_);
    ASSERT_TRUE(extra.Connected());  // the kernel's backlog takes it; the server closes it unanswered
    EXPECT_TRUE(extra.ClosedByServer());
    // Destroying the last socket closes it. The server notices this in its own time, so the
    // requests below are repeated until one is served.
    held.pop_back();
    // Once the server has seen one leave, a newcomer is served again.
    int status = 0;
    vexor::test::StepUntil([&] { return status == 200; },
                           [&] {
                               const auto statuses = Statuses(RawExchange(
                                   port_, "GET /version.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
                               // A connection that is still refused gives no answer at all and
                               // counts as 0, which leads to another try.
                               status = statuses.empty() ? 0 : statuses.front();
                           });
    EXPECT_EQ(status, 200);
}

/// content/ holds one 1000-byte file of the bytes 0, 1, 2, ... (mod 256).
class RangeRequests : public ServerTest {
protected:
    RangeRequests() {
        // The file is written and closed before StartServer, so the server finds it complete from
        // the start.
        const auto root = folder_.Path() / "content";
        std::filesystem::create_directories(root);
        std::string bytes;
        // The value tells the position (the byte at 990 is 990 - 768 = 222), so a slice from the
        // wrong place shows, unless it is off by a multiple of 256.
        for (int i = 0; i < 1000; ++i)
            bytes.push_back(static_cast<char>(i % 256));
        std::ofstream(root / "bundle.bin", std::ios::binary) << bytes;
        file_ = bytes;
        options_.contentFolder = root;
        StartServer();
    }
    std::string file_;
};

TEST_F(RangeRequests, SingleRangesAreCheckedAndSeveralAreNotMultiplied) {
    struct Case {
        std::string range;
        int status;
        // Empty where the answer must carry no Content-Range; first and length give the part of
        // the file expected as the body and are not used for a 416.
        std::string contentRange;
        std::size_t first;
        std::size_t length;
    };
    // 801 ranges in all: sending each of them would turn 1000 bytes into 801000.
    std::string repeated = "bytes=0-999";
    for (int i = 0; i < 800; ++i)
        repeated += ",0-999";
    // A suffix counts from the end (-4 starts at 1000 - 4 = 996), and a range that reaches past
    // the file is cut to it (500-99999 gives 500 bytes). A start at or past 1000, or a suffix of
    // no bytes, is a 416. A range that is reversed, too large to read, in another unit or one of
    // several is ignored, and the whole file comes with 200.
    const std::vector<Case> cases = {
        {"bytes=0-9", 206, "bytes 0-9/1000", 0, 10},
        {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-4", 206, "bytes 996-999/1000", 996, 4},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=500-99999", 206, "bytes 500-999/1000", 500, 500},
        {"bytes=999-999", 206, "bytes 999-999/1000", 999, 1},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=999999999-", 416, "bytes */1000", 0, 0},
        {"bytes=-0", 416, "bytes */1000", 0, 0},
        {"bytes=9-5", 200, "", 0, 1000},
        {"bytes=99999999999999999999999-", 200, "", 0, 1000},
        {"items=0-9", 200, "", 0, 1000},
        {"bytes=0-1,5-6", 200, "", 0, 1000},
        {repeated, 200, "", 0, 1000},
    };
    for (const Case& c : cases) {
        const std::string raw = RawExchange(
            port_, "GET /content/bundle.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + c.range + "\r\n\r\n");
        // Cuts the range of 801 parts to a readable length in failure messages.
        const std::string shown = c.range.substr(0, 40);
        ASSERT_EQ(Statuses(raw), std::vector<int>{c.status}) << shown;
        EXPECT_EQ(HeaderOf(raw, "Content-Range"), c.contentRange) << shown;
        if (c.status == 416) continue;
        EXPECT_EQ(HeaderOf(raw, "Content-Length"), std::to_string(c.length)) << shown;
        EXPECT_EQ(BodyOf(raw), file_.substr(c.first, c.length)) << shown;
    }
}

}  // namespace
}  // namespace vexor::server::testing
