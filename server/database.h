#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vexor::server {

/// A database failure other than a broken constraint: the request that met it fails as a whole.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The write lock stayed held by another connection (another process) past the wait: the request may be retried.
class StoreBusy : public StoreError {
public:
    using StoreError::StoreError;
};

/// One use of a prepared statement: values are bound by position (from 1), rows stepped, and on destruction the
/// statement is reset and its bindings cleared for the next use. Values only ever travel as bindings.
class Query {
public:
    enum class Step { Row, Done, ConstraintBroken };

    Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    Query& Bind(int index, std::int64_t value);
    Query& Bind(int index, std::string_view text);
    Query& Bind(int index, std::span<const std::uint8_t> blob);
    Query& BindNull(int index);

    /// The next row, the end, or a broken UNIQUE/PRIMARY KEY/CHECK constraint; throws StoreError otherwise.
    Step Next();
    /// Steps a statement that must run to its end.
    void Run();
    /// Steps and answers whether a row came.
    bool NextRow() { return Next() == Step::Row; }

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    void Check(int rc, const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* statement_;
};

/// One SQLite connection in WAL mode with foreign keys on, full sync and a busy timeout (`busyWait`), caching its
/// prepared statements by SQL text. Used by one thread at a time.
class Connection {
public:
    explicit Connection(const std::filesystem::path& file,
                        std::chrono::milliseconds busyWait = std::chrono::milliseconds(10'000));
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    /// Runs SQL without values (schema, transactions).
    void Execute(const char* sql);
    Query Prepare(const char* sql);
    std::int64_t LastInsertId() const;

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

/// BEGIN IMMEDIATE ... COMMIT: the write lock is taken at the start, so two writers never deadlock on an upgrade.
/// Rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& connection);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();
    void Commit();

private:
    Connection& connection_;
    bool open_ = true;
};

/// A fixed set of connections to one database file; each request borrows one for as long as it needs it.
class ConnectionPool {
public:
    /// Opens `size` connections; the first brings the schema up to date: `migrations[i]` takes a file of
    /// user_version i to i + 1, each run once, in order (a file from a newer version is refused). Throws StoreError.
    ConnectionPool(const std::filesystem::path& file, std::size_t size, std::span<const char* const> migrations);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    /// Waits until a connection is free.
    Lease Borrow();

private:
    void Return(std::unique_ptr<Connection> connection);

    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace vexor::server
