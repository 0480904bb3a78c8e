/*
 * Checks what clients see of the server: the status each kind of bad request gets, records that
 * stay right under races, a restart and a second server, and log lines without field values. Most
 * requests go through the fixture's helpers, and RawStatus writes the bytes itself where the
 * framing of the body is what matters. The SharedRecords tests run once for each tested backend.
 * In the tests with threads, a flag releases all of them at once, counters and a locked list take
 * the outcomes, and the checks wait until every thread is joined.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

using HttpBehaviour = ServerTest;

/// Sends `request` as raw bytes and answers the status of the first response line (0 when none came).
int RawStatus(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Limits the wait for an answer; when it runs out, recv fails and the status stays 0.
    timeval timeout{kClientTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int status = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const auto n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            // A failed send does not end the exchange: a server may refuse a request while its
            // body is still on the way, and that answer can still be read below.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char buffer[256] = {};
        const auto n = ::recv(fd, buffer, sizeof buffer - 1, 0);
        // The version and its space take 9 characters, so the number starts at offset 9: "HTTP/1.1
        // 413 ..." gives 413. The buffer is zeroed and never filled to its last byte, so atoi
        // finds an end.
        if (n > 12 && std::string(buffer, 9) == "HTTP/1.1 ") status = std::atoi(buffer + 9);
    }
    ::close(fd);
    return status;
}

TEST_F(HttpBehaviour, BadRequestsGetClearClientErrors) {
    const std::string form = "application/x-www-form-urlencoded";
    struct Case {
        const char* what;
        std::string body;
        std::string type;
        int status;
    };
    // The text before the filler is 20 characters long, so 4096 - 20 makes a body of exactly 4096
    // bytes: it is read, and the 400 is about its content, where 5020 bytes get a 413. The last
    // case registers ana, which also shows that none of the refused requests before it did.
    const std::vector<Case> cases = {
        {"no cid", "user_name=ana", form, 400},
        {"an unknown cid", "cid=99999&user_name=ana", form, 400},
        {"a broken escape", "cid=10001&user_name=%G1", form, 400},
        {"a truncated escape", "cid=10001&user_name=ana%4", form, 400},
        {"a field given twice", "cid=10001&user_name=ana&user_name=bea", form, 400},
        {"a JSON body", R"({"cid": "10001"})", "application/json", 415},
        {"a body over the limit", "cid=10001&user_name=" + std::string(5000, 'a'), form, 413},
        {"a body at the limit is read", "cid=10001&user_name=" + std::string(4096 - 20, 'a'), form, 400},
        {"a charset after the type", "cid=10001&user_name=ana", form + "; charset=UTF-8", 200},
    };
    for (const Case& c : cases) {
        const Reply reply = PostBody(c.body, c.type);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (c.status >= 400) {
            EXPECT_FALSE(reply.body.empty()) << c.what;
        }
    }

    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    // A known path with the wrong method is a 405, and an unknown path is a 404 for GET and POST
    // alike.
    EXPECT_EQ(client.Get("/API")->status, 405);
    EXPECT_EQ(client.Get("/")->status, 404);
    EXPECT_EQ(client.Post("/other", "cid=10001", form.c_str())->status, 404);
    EXPECT_EQ(client.Post("/version.txt", "x", form.c_str())->status, 405);
}

TEST_F(HttpBehaviour, BodiesWithoutALengthAreBoundedToo) {
    const std::string head =
        "POST /API HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string chunks;
    // Eight chunks of hexadecimal 400, that is 1024 bytes each, make 8192 bytes, twice the limit.
    // No length is announced, so the server can only notice this while it reads.
    for (int i = 0; i < 8; ++i)
        chunks += "400\r\n" + std::string(1024, 'a') + "\r\n";
    EXPECT_EQ(RawStatus(port_, head + chunks + "0\r\n\r\n"), 413);

    const std::string small = "cid=10001&user_name=chunky";
    char size[16];
    // Chunk sizes are written in hexadecimal: the 26 bytes of this body become "1a".
    std::snprintf(size, sizeof size, "%zx", small.size());
    EXPECT_EQ(RawStatus(port_, head + size + "\r\n" + small + "\r\n0\r\n\r\n"), 200);

    // Only 5 of the announced bytes are sent, so the refusal has to come from the length alone; a
    // server that waited for the rest would give 0 here. It also comes before any complaint about
    // the missing content type.
    EXPECT_EQ(RawStatus(port_, "POST /API HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\ncid=1"), 413);
}

TEST_F(HttpBehaviour, ServesTheNewestVersionAsPlainInteger) {
    const Reply version = Get("/version.txt");
    EXPECT_EQ(version.status, 200);
    // Compared as a whole, so even a line break after the number would fail.
    EXPECT_EQ(version.body, "7");
}

/// What the records must keep right whichever database holds them.
using SharedRecords = BackendTest;

INSTANTIATE_TEST_SUITE_P(Backends, SharedRecords, ::testing::ValuesIn(TestedBackends()), BackendName);

TEST_P(SharedRecords, ConcurrentRegistrationsOfOneNameHaveExactlyOneWinner) {
    // Fewer at once than the server's 16 workers: with as many connections as workers or more, a loaded machine sees
    // some closed unanswered (a limit of the HTTP layer, not of the registration race this test is about).
    constexpr int kThreads = 12;
    std::atomic<int> won{0}, taken{0};
    std::mutex otherMutex;
    std::vector<std::string> other;
    // Holds the threads back until all of them exist; otherwise the first could be done before the
    // last one starts, and there would be no race.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            // Half the threads race for one name; the others register names of their own meanwhile.
            const std::string name = i % 2 == 0 ? "racer" : "solo" + std::to_string(i);
            const Reply reply = Post({{"cid", "10001"}, {"user_name", name}});
            const int status = reply.status;
            // The even threads count their win or their 422. Any other status, and a refusal of a
            // name that only one thread uses, goes into the list that must stay empty.
            if (i % 2 == 0 && status == 200) {
                ++won;
            } else if (i % 2 == 0 && status == 422) {
                ++taken;
            } else if (status != 200) {
                std::lock_guard lock(otherMutex);
                other.push_back(name + ": " + std::to_string(status) + " " + reply.body);
            }
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(won, 1);
    // Six of the twelve threads want the same name, so one wins and 12 / 2 - 1 = 5 are refused.
    EXPECT_EQ(taken, kThreads / 2 - 1);
    EXPECT_THAT(other, ::testing::IsEmpty());
}

TEST_P(SharedRecords, EverythingSurvivesARestart) {
    const auto ana = AddContestant("ana", "g-1001");
    ASSERT_EQ(PostScore(ana, 9, 777).status, 200);
    ASSERT_EQ(PostKivet(ana["user_key"], "VXR_BOLT").status, 200);

    // A new start on the same database: what is asked below has to come from the stored records
    // and not from the memory of the first server.
    StartServer();

    EXPECT_EQ(Post({{"cid", "10001"}, {"user_name", "ana"}}).status, 422) << "the name is still taken";
    // A lower score is accepted but must not replace the best one, so the board below still shows
    // 777.
    EXPECT_EQ(PostScore(ana, 9, 5).status, 200) << "the log-in's access token still holds";
    const auto board = Post({{"cid", "30004"}, {"user_name", "ana"}}).Json();
    const auto& me = board["data"]["user_rank"];
    EXPECT_EQ(me["ranks"], 1);
    EXPECT_EQ(me["game_score"], 777);
    EXPECT_EQ(me["kivets_score"], 250);
}

TEST_P(SharedRecords, TwoServersOnOneDatabaseCountEveryWriteOnce) {
    // A second server process on the same records, as behind a load balancer: every request goes to either.
    // Forked while this process runs no threads of its own (a fork copies no thread, but any lock one held).
    StopServer();
    int secondPort = 0;
    const pid_t second = StartChildServer(options_, clock_, &secondPort);
    StartServer();
    ASSERT_GT(second, 0);
    // Ends and reaps the child however the test is left, also when an ASSERT returns early. It is
    // made only after the check that the pid is positive, because kill with 0 or -1 would signal a
    // whole group of processes.
    struct Ender {
        pid_t pid;
        ~Ender() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } ender{second};
    ASSERT_NE(secondPort, 0) << "the second server did not start";
    // Read after StartServer, so that port_ is that of the server now running in this process.
    const int ports[] = {port_, secondPort};
    // Both are registered before the threads start, and their tokens are then used through both
    // servers, so a log-in has to hold at either.
    const auto ana = AddContestant("ana", "g-1");
    const auto ben = AddContestant("ben", "g-2");

    constexpr int kThreads = 6;
    constexpr int kNames = 10;
    constexpr int kGames = 3;
    std::atomic<int> won{0}, taken{0};
    std::mutex otherMutex;
    std::vector<std::string> other;
    // Called from all the threads, so the list is locked; it gathers only answers that should not
    // occur.
    auto note = [&](const std::string& what, const Reply& reply) {
        std::lock_guard lock(otherMutex);
        other.push_back(what + ": " + std::to_string(reply.status) + " " + reply.body);
    };
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int n = 0; n < kNames; ++n) {
                // Every thread tries every name, half of them through each server.
                const Reply reply = PostTo(ports[(t + n) % 2], {{"cid", "10001"}, {"user_name", "n" + std::to_string(n)}});
                if (reply.status == 200) {
                    ++won;
                } else if (reply.status == 422) {
                    ++taken;
                } else {
                    note("register", reply);
                }
            }
            for (const auto* player : {&ana, &ben}) {
                for (int game = 1; game <= kGames; ++game) {
                    // The same game's best raised at once through both servers.
                    const Reply reply = PostTo(ports[(t + game) % 2],
                                               {{"cid", "20002"},
                                                {"user_gids", (*player)["account"].get<std::string>()},
                                                {"user_token", (*player)["access_token"].get<std::string>()},
                                                {"game_id", std::to_string(game)},
                                                {"user_score", std::to_string(10 * game + t)},
                                                {"app_version", "7"}});
                    if (reply.status != 200) note("score", reply);
                }
                // Posted by all six threads for each contestant. A repeat is answered 200 as well,
                // but must not add to the score.
                const Reply kivet = PostTo(ports[t % 2], {{"cid", "20001"},
                                                          {"user_key", (*player)["user_key"].get<std::string>()},
                                                          {"user_kivet", "VXR_BOLT"}});
                if (kivet.status != 200) note("kivet", kivet);
            }
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_THAT(other, ::testing::IsEmpty());
    EXPECT_EQ(won, kNames);
    // Each of the 10 names is tried by 6 threads: one wins and 5 are refused, which makes 50.
    EXPECT_EQ(taken, kNames * (kThreads - 1));

    // Best of each game: 10 * game + the last thread's number, once per game; the Kivet counts once.
    const int best = (10 + 20 + 30) + kGames * (kThreads - 1);
    // The best scores are 15, 25 and 35, so the total is 60 + 3 * 5 = 75. Both servers are asked,
    // since each has to show what was written through the other.
    for (const int port : ports) {
        for (const char* name : {"ana", "ben"}) {
            const auto board = PostTo(port, {{"cid", "30004"}, {"user_name", name}}).Json();
            const auto& me = board["data"]["user_rank"];
            EXPECT_EQ(me["game_score"], best) << name << " through port " << port;
            EXPECT_EQ(me["kivets_score"], 250) << name << " through port " << port;
        }
    }
    auto db = OpenDatabase();
    // Counted in the tables themselves: 10 names and the 2 contestants make 12 users, every score
    // post keeps a row of its own (2 * 3 * 6 = 36), and the 12 Kivet posts leave one row for each
    // contestant.
    for (const auto& [sql, expected] : std::vector<std::pair<const char*, int>>{
             {"SELECT COUNT(*) FROM users", kNames + 2},
             {"SELECT COUNT(*) FROM score_posts", 2 * kGames * kThreads},
             {"SELECT COUNT(*) FROM kivets", 2}}) {
        Query count = db->Prepare(sql);
        ASSERT_TRUE(count.NextRow()) << sql;
        EXPECT_EQ(count.Int(0), expected) << sql;
    }
}

TEST_F(HttpBehaviour, LogsOneLinePerRequestWithoutFieldValues) {
    const auto ana = AddContestant("ana-the-secretive", "g-account-42");
    ASSERT_EQ(PostScore(ana, 13, 31337).status, 200);
    ASSERT_EQ(Post({{"cid", "20003"},
                    {"user_name", "ana-the-secretive"},
                    {"level_id", "summary-text"},
                    {"api_key", options_.settings.apiKey}})
                  .status,
              200);
    Get("/version.txt");

    // Five requests came before: two registrations from AddContestant, the score, the request with
    // cid 20003 and the GET.
    const auto lines = LogLines(5);
    ASSERT_EQ(lines.size(), 5u);
    // Requests answered by different worker threads log in any order: the lines are compared as a set, each with
    // its duration replaced.
    std::vector<std::string> shapes;
    // Replaces only a duration at the end of the line: "POST /API cid=20002 200 3ms" becomes "POST
    // /API cid=20002 200 Tms".
    for (const std::string& line : lines) shapes.push_back(std::regex_replace(line, std::regex(R"( \d+ms$)"), " Tms"));
    std::sort(shapes.begin(), shapes.end());
    EXPECT_EQ(shapes, (std::vector<std::string>{"GET /version.txt cid=- 200 Tms", "POST /API cid=10001 200 Tms",
                                                "POST /API cid=10001 200 Tms", "POST /API cid=20002 200 Tms",
                                                "POST /API cid=20003 200 Tms"}));
    for (const std::string& line : lines) {
        // Keys and tokens are taken from the answers and options, and the other values are unusual
        // enough not to turn up in a line by chance. Only the first word of the level text is
        // searched for, so a shortened copy of it would be found too.
        for (const std::string& secret : {ana["user_key"].get<std::string>(), ana["access_token"].get<std::string>(),
                                          options_.settings.apiKey, std::string("ana-the-secretive"),
                                          std::string("g-account-42"), std::string("31337"), std::string("summary")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vexor::server::testing
