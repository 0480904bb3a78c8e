#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"
#include "server/promoter_server.h"
#include "server/server_clock.h"

namespace vexor::server::testing {

/// Where a test keeps the records. The PostgreSQL variants of the tests are listed only when the environment sets
/// VEXOR_TEST_POSTGRES (their own test entry does, so that one program run shares one throw-away cluster).
enum class Backend { Sqlite, Postgres };

std::vector<Backend> TestedBackends();
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

using Fields = std::vector<std::pair<std::string, std::string>>;

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

/// The form encoding a client sends: unreserved characters as they are, everything else as %XX.
std::string EncodeForm(const Fields& fields);

/// Read and write timeout of the tests' HTTP clients (the library's own is 5 s): long enough for a loaded machine
/// under the sanitizers, so only a server that never answers runs into it.
inline constexpr int kClientTimeoutSeconds = 60;

inline constexpr char kIdTokenSecret[] = "secret-shared-with-the-game-services";
/// 2024-10-15 12:00 local, and the matching Unix second for token expiry.
inline constexpr std::int64_t kUnixNoon = 1'728'993'600;

/// A fresh, empty database of `backend`: a file in `folder`, or a database of the program's test cluster. Empty,
/// with the reason in `skip`, when that backend cannot be had here.
std::string NewDatabase(Backend backend, const TempFolder& folder, std::string* skip);

/// Runs a server on `options` in a child process (as a second server process on the same records) and answers its
/// pid (-1 when it cannot fork), with its port in `port` (0 when it did not start). Call it while no other thread
/// of the process runs (no server started), as a lock held by one would stay held in the child.
pid_t StartChildServer(const ServerOptions& options, const SettableServerClock& clock, int* port);

/// A promoter server on a random loopback port over a fresh database (a file in a fresh folder, or a database of
/// the test cluster), with a settable clock, a small game data fixture (VXR_ASTRA 100, VXR_BOLT 250, BOS_MORDAK_A
/// 500, BOS_MORDAK_B 0, ENY_DRONE without a value) and every log line kept.
class ServerTest : public ::testing::Test {
protected:
    explicit ServerTest(Backend backend = Backend::Sqlite);
    ~ServerTest() override;

    /// Skips the test when its backend cannot be had here.
    void SetUp() override;

    /// Where the server keeps the records (a file path or a URL).
    std::string DatabaseLocation() const;
    /// A connection of the test's own to the server's records.
    std::unique_ptr<Connection> OpenDatabase() const;

    /// (Re)starts the server on the same database and settings.
    void StartServer();
    void StopServer();

    Reply Post(const Fields& fields) const;
    /// The same to the server on `port` (a second one on the same records).
    Reply PostTo(int port, const Fields& fields) const;
    Reply PostBody(const std::string& body, const std::string& contentType) const;
    Reply Get(const std::string& path) const;

    /// Sets the local time of the clock (the Unix second moves with it from `kUnixNoon`).
    void SetLocalTime(const engine::DateTime& local);
    std::string IdToken(const std::string& accountId, const std::string& email, std::int64_t lifetime = 3600) const;

    /// Registers `name`, enters it for `accountId` and answers the entry's `data` object.
    nlohmann::json AddContestant(const std::string& name, const std::string& accountId);
    Reply PostScore(const nlohmann::json& contestant, int gameId, long long score) const;
    Reply PostKivet(const std::string& userKey, const std::string& cid) const;

    /// The request lines so far. The server writes a request's line after its answer has gone out, so a test that
    /// expects `atLeast` lines waits for the last ones (within the tests' patience).
    std::vector<std::string> LogLines(std::size_t atLeast = 0) const;

    TempFolder folder_;
    ServerOptions options_;
    SettableServerClock clock_;
    std::unique_ptr<PromoterServer> server_;
    int port_ = 0;
    std::string skip_;

private:
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

/// The same tests on every backend: TEST_P, with INSTANTIATE_TEST_SUITE_P(Backends, Suite,
/// ::testing::ValuesIn(TestedBackends()), BackendName).
class BackendTest : public ServerTest, public ::testing::WithParamInterface<Backend> {
protected:
    BackendTest() : ServerTest(GetParam()) {}
};

}  // namespace vexor::server::testing
