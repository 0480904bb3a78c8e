/*
 * Runs a private PostgreSQL server for the test program by calling initdb and pg_ctl through the
 * shell. The first call of Shared finds the binaries and starts the one cluster, which later calls
 * reuse; NewDatabase then creates a numbered database in it and returns the URL to connect with. A
 * GoogleTest environment, registered before main runs, stops the cluster after the tests, and the
 * destructor removes its folder. No lock guards the shared pointer or the database counter, so
 * calls must not overlap between threads.
 */
#include "tests/server/postgres_cluster.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vexor::server::testing {
namespace {

// Null until a cluster has started, and again after StopShared. A constructor that throws leaves
// it null, so the next call of Shared tries afresh.
std::unique_ptr<PostgresCluster> shared;

/// The newest installed server's binaries (Debian keeps them out of PATH); VEXOR_POSTGRES_BIN overrides.
std::filesystem::path FindBinaries() {
    // The folder from the environment goes first, yet it is only a candidate: if one of the three
    // programs is not in it, the search goes on with the installed versions.
    std::vector<std::filesystem::path> candidates;
    if (const char* given = std::getenv("VEXOR_POSTGRES_BIN")) candidates.emplace_back(given);
    std::error_code ec;
    std::vector<std::filesystem::path> installed;
    // With the error code, a folder that does not exist gives an empty loop where the other
    // overload would throw.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        installed.push_back(entry.path() / "bin");
    // Sorting through reverse iterators leaves the greatest path in front: 14, 16, 15 become 16,
    // 15, 14.
    std::sort(installed.rbegin(), installed.rend());
    candidates.insert(candidates.end(), installed.begin(), installed.end());
    for (const auto& bin : candidates) {
        if (std::filesystem::exists(bin / "initdb", ec) && std::filesystem::exists(bin / "pg_ctl", ec) &&
            std::filesystem::exists(bin / "postgres", ec))
            return bin;
    }
    return {};
}

/// A port nothing listens on right now. The cluster listens on no TCP address at all (only its socket file is
/// named after the port), so a port taken meanwhile by someone else cannot clash with it.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the initialisation, which asks the system to choose a free one;
    // getsockname then tells which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log is appended to, so a failure message also shows the output of the steps before. The
// calling shell opens the log, not the command, so this works when the command itself runs as
// nobody.
void Run(const std::string& command, const std::filesystem::path& log, const char* what) {
    if (std::system((command + " >>'" + log.string() + "' 2>&1").c_str()) != 0)
        throw std::runtime_error(std::string("the test PostgreSQL cluster: ") + what + " failed:\n" + ReadAll(log));
}

/// Stops the cluster once the program's tests are done.
class ClusterEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PostgresCluster::StopShared(); }
};

// Initialising this variable is what registers the environment, early enough for RUN_ALL_TESTS to
// see it. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

PostgresCluster* PostgresCluster::Shared(std::string* missing) {
    if (shared) return shared.get();
    const auto binaries = FindBinaries();
    if (binaries.empty()) {
        *missing = "the PostgreSQL server binaries (initdb, pg_ctl, postgres) are not installed: "
                   "scripts/setup.sh installs them";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique. It returns only once pg_ctl
    // has reported the server started.
    shared.reset(new PostgresCluster(binaries));
    return shared.get();
}

void PostgresCluster::StopShared() {
    shared.reset();
}

PostgresCluster::PostgresCluster(const std::filesystem::path& binaries) : binaries_(binaries) {
    // mkdtemp writes the chosen name over the six X characters, so it needs a string it may
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexor-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // The server refuses to run as root: the cluster then belongs to "nobody".
    if (::geteuid() == 0) {
        // Prefixed to each server command and empty for other users. The folder must change hands
        // before initdb runs, because initdb creates the data folder inside it as nobody.
        runAs_ = "runuser -u nobody -- ";
        if (std::system(("chown nobody '" + folder_.string() + "'").c_str()) != 0)
            throw std::runtime_error("cannot hand " + folder_.string() + " to nobody");
    }
    port_ = FreePort();
    const auto log = folder_ / "cluster.log";
    const std::string bin = binaries_.string();
    const std::string data = (folder_ / "data").string();
    // The superuser is named vexor to match the user in NewDatabase's URLs, and trust lets that
    // user in without a password. Fixed encoding and no locale keep text handling independent of
    // the machine's settings.
    Run(runAs_ + "'" + bin + "/initdb' -D '" + data + "' -U vexor --auth=trust --no-sync -E UTF8 --no-locale", log,
        "initdb");
    // A throw-away cluster: nothing of it has to survive a crash of the machine, so it skips the disk flushes.
    Run(runAs_ + "'" + bin + "/pg_ctl' -D '" + data + "' -l '" + (folder_ / "server.log").string() +
            "' -w -t 120 -o \"-c listen_addresses='' -k '" + folder_.string() + "' -p " + std::to_string(port_) +
            " -c fsync=off -c full_page_writes=off -c max_connections=300\" start",
        log, "pg_ctl start");
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the orderly shutdown, as no data has to be kept. Waiting with -w
    // matters: the folder is removed next, and the server should have left it by then.
    const std::string command = runAs_ + "'" + binaries_.string() + "/pg_ctl' -D '" + (folder_ / "data").string() +
                                "' -m immediate -w stop >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the test PostgreSQL cluster did not stop\n");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string PostgresCluster::NewDatabase() {
    // The counter only grows, so names are not reused within a cluster: records_1, records_2 and
    // so on.
    const std::string name = "records_" + std::to_string(++databases_);
    const std::string base = "postgresql:///";
    // A host that is a folder path makes libpq connect through the Unix socket in it, the only way
    // in as the cluster has no TCP address.
    const std::string where = "?host=" + folder_.string() + "&port=" + std::to_string(port_) + "&user=vexor";
    Execute(base + "postgres" + where, "CREATE DATABASE " + name);
    return base + name + where;
}

void PostgresCluster::Execute(const std::string& url, const std::string& sql) {
    // libpq returns a connection object even when connecting failed, and it has to be released
    // with PQfinish in both cases. The error text is therefore copied first and thrown only after
    // everything is released.
    PGconn* conn = PQconnectdb(url.c_str());
    std::string failure;
    if (PQstatus(conn) != CONNECTION_OK) {
        failure = PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            failure = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(conn);
    if (!failure.empty()) throw std::runtime_error(sql + ": " + failure);
}

}  // namespace vexor::server::testing
