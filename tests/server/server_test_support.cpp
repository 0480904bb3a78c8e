/*
 * Gives each test its own PromoterServer on a local port and talks to it over HTTP as a client
 * would. The ServerTest constructor writes the game data, fills the options and starts the server
 * on a SQLite file or a new PostgreSQL database; the request helpers then send to the port it got.
 * The server reads its time from the fixture's clock, which tests set by hand. StartChildServer
 * runs the same server in a forked process that can be killed without ending the test.
 */
#include "tests/server/server_test_support.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/services/id_token.h"
#include "server/store_database.h"
#include "tests/server/postgres_cluster.h"
#include "tests/support/step_until.h"

namespace vexor::server::testing {
namespace {

// The local face of the moment whose Unix time is kUnixNoon. SetLocalTime measures from this pair,
// so the two must be changed together.
const engine::DateTime kNoon(2024, 10, 15, 12, 0);

// Covers the odd cases beside plain values: a boss listed only by its forms A and B, and a drone
// without any charScanVal. Tests in other files count on these numbers.
constexpr char kGameData[] = R"({"appVersion": 7, "characterDatas": [
    {"charCID": "VXR_ASTRA", "charScanVal": 100},
    {"charCID": "VXR_BOLT", "charScanVal": 250},
    {"charCID": "BOS_MORDAK_A", "charScanVal": 500},
    {"charCID": "BOS_MORDAK_B", "charScanVal": 0},
    {"charCID": "ENY_DRONE"}
]})";

Reply ToReply(const httplib::Result& result) {
    // No answer: status 0, with the client's reason as the body, for the failure message.
    if (!result) return {0, httplib::to_string(result.error())};
    return {result->status, result->body};
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexor-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error code keeps remove_all from throwing, which in a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Letters, digits and - _ . ~ pass unchanged and every other byte becomes % with two hex digits.
// "VXR BOLT" turns into VXR%20BOLT: the space is 0x20, so the high half gives 2 and the low half
// 0.
std::string EncodeForm(const Fields& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* part : {&name, &value}) {
            for (const char c : *part) {
                // char may be signed: a byte such as 0xC3 would be negative, which std::isalnum
                // does not allow and which would index kHex out of its range.
                const auto b = static_cast<unsigned char>(c);
                if (std::isalnum(b) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += c;
                } else {
                    out += '%';
                    out += kHex[b >> 4];
                    out += kHex[b & 0xF];
                }
            }
            // Comparing addresses tells the name from the value even when both hold the same text.
            // The sign follows the name at once, so an empty value still gives "name=".
            if (part == &name) out += '=';
        }
    }
    return out;
}

std::vector<Backend> TestedBackends() {
    std::vector<Backend> backends{Backend::Sqlite};
    // PostgreSQL is opt-in: the variable must be exactly "1", and any other value leaves SQLite
    // alone.
    if (const char* postgres = std::getenv("VEXOR_TEST_POSTGRES"); postgres && std::string(postgres) == "1")
        backends.push_back(Backend::Postgres);
    return backends;
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Postgres ? "Postgres" : "Sqlite";
}

// For SQLite this only names a file in the test's folder. For PostgreSQL an empty result means
// that no server is installed, with the reason in skip; a cluster that fails to start throws
// instead.
std::string NewDatabase(Backend backend, const TempFolder& folder, std::string* skip) {
    if (backend == Backend::Sqlite) return (folder.Path() / "promoter.db").string();
    PostgresCluster* cluster = PostgresCluster::Shared(skip);
    return cluster ? cluster->NewDatabase() : std::string();
}

ServerTest::ServerTest(Backend backend) : clock_(kNoon, kUnixNoon) {
    const auto gameData = folder_.Path() / "game_data.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the server starts.
    std::ofstream(gameData) << kGameData;
    // 64 characters, so the wrong key of 64 times k in the progress test has the same length and
    // the same first half, and differs only in the second.
    options_.settings.apiKey = std::string(32, 'k') + std::string(32, '7');
    options_.settings.idTokenSecret = kIdTokenSecret;
    options_.settings.appVersion = 7;
    options_.settings.gameDataFile = gameData;
    options_.settings.maxRequestBytes = 4096;
    options_.settings.workerThreads = 16;
    options_.databaseFile = folder_.Path() / "promoter.db";
    if (backend == Backend::Postgres) {
        options_.databaseUrl = NewDatabase(backend, folder_, &skip_);
        // Without a database no server is started. The test body must not run then, which SetUp
        // ensures through the reason kept in skip_.
        if (options_.databaseUrl.empty()) return;
    }
    StartServer();
}

// GTEST_SKIP returns from the function it stands in, which a constructor does not permit, so the
// constructor leaves its reason for this method.
void ServerTest::SetUp() {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
}

std::string ServerTest::DatabaseLocation() const {
    return options_.databaseUrl.empty() ? options_.databaseFile.string() : options_.databaseUrl;
}

// Opens a further connection beside the server's own, to look at or change the records directly.
// An empty databaseUrl stands for SQLite throughout the fixture.
std::unique_ptr<Connection> ServerTest::OpenDatabase() const {
    if (!options_.databaseUrl.empty())
        return OpenPostgresConnection(options_.databaseUrl, std::chrono::milliseconds(10'000));
    return std::make_unique<SqliteConnection>(options_.databaseFile);
}

// The server goes first, while the clock, the log and its mutex, which it reaches by reference or
// through the callback, still exist.
ServerTest::~ServerTest() {
    StopServer();
}

// Also restarts a running server: the old one is stopped, and the new one opens the same database
// with the current options. Port 0 lets the port differ after each start, so it is read again.
void ServerTest::StartServer() {
    StopServer();
    server_ = std::make_unique<PromoterServer>(options_, clock_, [this](std::string_view line) {
        // The callback may run on the server's threads while the test reads the log, hence the
        // lock here and in LogLines.
        std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    });
    std::string error;
    ASSERT_TRUE(server_->Start(0, &error)) << error;
    port_ = server_->Port();
}

void ServerTest::StopServer() {
    if (server_) server_->Stop();
    server_.reset();
}

Reply ServerTest::Post(const Fields& fields) const {
    return PostBody(EncodeForm(fields), "application/x-www-form-urlencoded");
}

// For a server other than the fixture's own, such as one from StartChildServer.
Reply ServerTest::PostTo(int port, const Fields& fields) const {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    return ToReply(client.Post("/API", EncodeForm(fields), "application/x-www-form-urlencoded"));
}

Reply ServerTest::PostBody(const std::string& body, const std::string& contentType) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    return ToReply(client.Post("/API", body, contentType.c_str()));
}

Reply ServerTest::Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    return ToReply(client.Get(path.c_str()));
}

void ServerTest::SetLocalTime(const engine::DateTime& local) {
    // Shifts the Unix time by the same distance as the local one: 2 November at noon is 18 days
    // after kNoon, so 1,555,200 seconds are added, and an earlier date subtracts.
    clock_.Set(local, kUnixNoon + static_cast<std::int64_t>((local - kNoon).TotalSeconds()));
}

std::string ServerTest::IdToken(const std::string& accountId, const std::string& email, std::int64_t lifetime) const {
    // Taken from the fixture's clock, not the machine's, so tokens fit the date the test has set.
    // A negative lifetime puts the end in the past.
    const std::int64_t now = clock_.UnixSeconds();
    return engine::IssueIdToken({accountId, email, now - 10, now + lifetime}, kIdTokenSecret);
}

// Registers the name, then sends 10001 again with an account, an ID token and a birth date to
// enter the competition. The returned data holds the keys the tests use; the account is added
// because PostScore needs it with the token. Failures are EXPECTs, as ASSERT cannot be used in a
// function that returns a value.
nlohmann::json ServerTest::AddContestant(const std::string& name, const std::string& accountId) {
    EXPECT_EQ(Post({{"cid", "10001"}, {"user_name", name}, {"app_version", "7"}}).status, 200) << name;
    const Reply entry = Post({{"cid", "10001"},
                              {"user_gids", accountId},
                              {"user_name", name},
                              {"user_token", IdToken(accountId, name + "@example.org")},
                              {"user_born", "2013-05-01"},
                              {"app_version", "7"},
                              {"is_contestan", "1"}});
    EXPECT_EQ(entry.status, 200) << entry.body;
    nlohmann::json data = entry.Json()["data"];
    data["account"] = accountId;
    return data;
}

Reply ServerTest::PostScore(const nlohmann::json& contestant, int gameId, long long score) const {
    return Post({{"cid", "20002"},
                 {"user_gids", contestant["account"].get<std::string>()},
                 {"user_token", contestant["access_token"].get<std::string>()},
                 {"game_id", std::to_string(gameId)},
                 {"user_score", std::to_string(score)},
                 {"app_version", "7"}});
}

Reply ServerTest::PostKivet(const std::string& userKey, const std::string& cid) const {
    return Post({{"cid", "20001"}, {"user_key", userKey}, {"user_kivet", cid}});
}

std::vector<std::string> ServerTest::LogLines(std::size_t atLeast) const {
    // The lock is held only for the count and released between polls; otherwise the server could
    // not add the lines being waited for.
    auto enough = [&] {
        std::lock_guard lock(logMutex_);
        return log_.size() >= atLeast;
    };
    vexor::test::StepUntil(enough, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    std::lock_guard lock(logMutex_);
    return log_;
}

// Returns the child's process id, or -1 if none could be made; a port of 0 means that it does not
// serve. The caller has to kill and reap the child. It works on a copy of the memory made by fork,
// so a later SetLocalTime in the test does not reach its clock.
pid_t StartChildServer(const ServerOptions& options, const SettableServerClock& clock, int* port) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        // The child never returns into the test: it serves until it is killed, or leaves at once.
        std::optional<PromoterServer> server;
        // Stays 0 when Start returns false or something throws, and that 0 is what tells the
        // parent of the failure.
        int bound = 0;
        try {
            server.emplace(options, clock, nullptr);
            if (server->Start(0)) bound = server->Port();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the child server did not start: %s\n", e.what());
        }
        // Written only after Start, so the parent's read waits until the server is up. _exit skips
        // the static destructors, which would otherwise run on the child's copies and could stop
        // the parent's PostgreSQL cluster.
        if (::write(pipeEnds[1], &bound, sizeof bound) != sizeof bound || bound == 0) ::_exit(1);
        while (true)
            ::pause();
    }
    ::close(pipeEnds[1]);
    *port = 0;
    // The parent has closed its own write end by now, so a child that dies without writing ends
    // the read with 0 bytes where it would otherwise block for good.
    if (pid > 0 && ::read(pipeEnds[0], port, sizeof *port) != sizeof *port) *port = 0;
    ::close(pipeEnds[0]);
    return pid;
}

}  // namespace vexor::server::testing
