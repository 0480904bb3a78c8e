/*
 * Turns a location string into an open database. A PostgreSQL URL is passed on to the PostgreSQL
 * opener, and any other text is taken as the path of a SQLite file. In the SQLite case, reads
 * borrow connections from a pool while both ways of writing end in the same group committer. The
 * URL test also decides whether a location needs masking before it is shown.
 */
#include "server/store_database.h"

#include "server/group_commit.h"

namespace vexor::server {
namespace {

/// SQLite has one writer at a time: every write of the process goes through one group-committing connection, the
/// reads through a pool of their own.
class SqliteDatabase : public StoreDatabase {
public:
    SqliteDatabase(const std::filesystem::path& file, std::size_t connections, std::chrono::milliseconds lockWait,
                   std::span<const char* const> migrations)
        : pool_(
              [&, first = true]() mutable -> std::unique_ptr<Connection> {
                  // Pooled connections open without `lockWait`; the writer's connection alone is
                  // given it.
                  auto connection = std::make_unique<SqliteConnection>(file);
                  // Migrations run on the first connection the pool asks for and are skipped on
                  // later ones. `first` is cleared after the migration, so one that throws leaves
                  // it set.
                  if (first) MigrateSqlite(*connection, file.string(), migrations);
                  first = false;
                  return connection;
              },
              connections),
          writer_(std::make_unique<SqliteConnection>(file, lockWait)) {}

    ConnectionPool::Lease Borrow() override { return pool_.Borrow(); }
    void Write(const std::function<void(Connection&)>& write) override { writer_.Write(write); }
    void Submit(std::function<void(Connection&)> write, std::function<void(std::exception_ptr)> done) override {
        writer_.Submit(std::move(write), std::move(done));
    }

private:
    // Members are built in declaration order and destroyed in reverse, so the writer is opened
    // after the pool and goes away before it.
    ConnectionPool pool_;
    GroupCommitter writer_;
};

}  // namespace

bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string DisplayedLocation(std::string_view location) {
    if (!IsPostgresLocation(location)) return std::string(location);
    // scheme://[user[:password]@]host...: the password goes, and so does any "password=" parameter.
    std::string shown(location);
    const std::size_t start = shown.find("://") + 3;
    const std::size_t at = shown.find('@', start);
    const std::size_t end = shown.find_first_of("/?", start);
    if (at != std::string::npos && (end == std::string::npos || at < end)) {
        const std::size_t colon = shown.find(':', start);
        if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    }
    for (std::size_t key = shown.find("password="); key != std::string::npos; key = shown.find("password=", key + 1)) {
        // A match must begin a parameter, right after '?' or '&', so "?password=pw&x=1" becomes
        // "?password=***&x=1".
        if (key > 0 && shown[key - 1] != '?' && shown[key - 1] != '&') continue;
        const std::size_t value = key + 9;
        const std::size_t stop = shown.find('&', value);
        shown.replace(value, (stop == std::string::npos ? shown.size() : stop) - value, "***");
    }
    return shown;
}

std::unique_ptr<StoreDatabase> OpenStoreDatabase(const std::string& location, std::size_t connections,
                                                 std::chrono::milliseconds lockWait, const StoreSchema& schema) {
    if (IsPostgresLocation(location)) return OpenPostgresDatabase(location, connections, lockWait, schema.postgres);
    return std::make_unique<SqliteDatabase>(location, connections, lockWait, schema.sqlite);
}

}  // namespace vexor::server
