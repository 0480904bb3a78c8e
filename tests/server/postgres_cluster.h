#pragma once

#include <filesystem>
#include <string>

namespace vexor::server::testing {

/// A throw-away PostgreSQL cluster for one test program: initdb in a fresh temporary folder, its socket in that
/// folder under a port found free at start, run as "nobody" when the tests run as root, trusting local
/// connections. Started at the first use and stopped (its folder removed) when the program's tests end.
class PostgresCluster {
public:
    /// The program's cluster, started now if it is not yet; nullptr with the reason in `missing` when the
    /// PostgreSQL server binaries are not installed. Throws std::runtime_error when they are but it cannot start.
    static PostgresCluster* Shared(std::string* missing);
    /// Stops the program's cluster, if one was started.
    static void StopShared();

    ~PostgresCluster();

    /// A new, empty database of its own, as a "postgresql://" URL.
    std::string NewDatabase();
    /// Runs SQL on the database of `url` (for tests that change the records underneath the server).
    static void Execute(const std::string& url, const std::string& sql);

private:
    PostgresCluster(const std::filesystem::path& binaries);

    std::filesystem::path binaries_;
    std::filesystem::path folder_;
    std::string runAs_;
    int port_ = 0;
    int databases_ = 0;
};

}  // namespace vexor::server::testing
