#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

/// The database undid the transaction because it clashed with a concurrent one (a deadlock or a serialization
/// failure): running the whole transaction again is safe.
class StoreConflict : public StoreBusy {
public:
    using StoreBusy::StoreBusy;
};

/// One prepared statement of a connection, as a database engine runs it.
class Statement {
public:
    enum class Step { Row, Done, ConstraintBroken };

    virtual ~Statement() = default;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void Bind(int index, std::span<const std::uint8_t> blob) = 0;
    virtual void BindNull(int index) = 0;
    virtual Step Next() = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    /// Back to before the first step, with no values bound.
    virtual void Reset() = 0;
};

/// One use of a prepared statement: values are bound by position (from 1), rows stepped, and on destruction the
/// statement is reset and its bindings cleared for the next use. Values only ever travel as bindings.
class Query {
public:
    using Step = Statement::Step;

    explicit Query(Statement& statement) : statement_(&statement) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() { statement_->Reset(); }

    Query& Bind(int index, std::int64_t value) {
        statement_->Bind(index, value);
        return *this;
    }
    Query& Bind(int index, std::string_view text) {
        statement_->Bind(index, text);
        return *this;
    }
    Query& Bind(int index, std::span<const std::uint8_t> blob) {
        statement_->Bind(index, blob);
        return *this;
    }
    Query& BindNull(int index) {
        statement_->BindNull(index);
        return *this;
    }

    /// The next row, the end, or a broken UNIQUE/PRIMARY KEY/CHECK constraint; throws StoreError otherwise.
    Step Next() { return statement_->Next(); }
    /// Steps a statement that must run to its end.
    void Run();
    /// Steps and answers whether a row came.
    bool NextRow() { return Next() == Step::Row; }

    std::int64_t Int(int column) const { return statement_->Int(column); }
    std::string Text(int column) const { return statement_->Text(column); }
    bool IsNull(int column) const { return statement_->IsNull(column); }

private:
    Statement* statement_;
};

/// How a read takes the rows it returns, for a writer that decides on what it read. A database with one writer
/// at a time has nothing to lock.
enum class RowLock { None, Share, Update };

/// One connection to the database, caching its prepared statements by SQL text; used by one thread at a time.
/// SQL is written with numbered parameters (?1, ?2...) and in the dialect both engines share.
class Connection {
public:
    enum class Dialect { Sqlite, Postgres };

    virtual ~Connection() = default;
    virtual Dialect Kind() const = 0;

    /// Runs SQL without values (schema, transactions).
    virtual void Execute(const char* sql) = 0;
    /// A SELECT that locks the rows it returns as `lock` asks, until the transaction ends.
    virtual Query Prepare(const char* sql, RowLock lock = RowLock::None) = 0;
    /// How many rows the last statement inserted, changed or deleted.
    virtual std::int64_t Changes() = 0;
    /// Holds the transaction's own lock on `key` until it ends, so that writers of one key (in any process) take
    /// turns.
    virtual void LockKey(std::string_view key) = 0;

    /// Opens a transaction for writes, taking the write lock at once where the engine has one.
    virtual void BeginWrite() = 0;
    /// Opens a read transaction whose reads all come from one moment.
    virtual void BeginRead() = 0;
    /// Called before a pool lends the connection out: one whose server dropped it connects again (throws
    /// StoreBusy while the server cannot be reached).
    virtual void Recover() {}
};

/// One SQLite connection in WAL mode with foreign keys on, full sync and a busy timeout (`busyWait`).
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::filesystem::path& file,
                              std::chrono::milliseconds busyWait = std::chrono::milliseconds(10'000));
    ~SqliteConnection() override;

    Dialect Kind() const override { return Dialect::Sqlite; }
    void Execute(const char* sql) override;
    Query Prepare(const char* sql, RowLock lock = RowLock::None) override;
    std::int64_t Changes() override;
    void LockKey(std::string_view) override {}
    void BeginWrite() override { Execute("BEGIN IMMEDIATE"); }
    void BeginRead() override { Execute("BEGIN"); }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

/// BeginWrite ... COMMIT, rolled back unless committed.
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

/// BeginRead ... COMMIT around `read`, rolled back when it throws.
template <class F>
auto InReadTransaction(Connection& db, F&& read) {
    db.BeginRead();
    try {
        if constexpr (std::is_void_v<decltype(read())>) {
            read();
            db.Execute("COMMIT");
        } else {
            auto result = read();
            db.Execute("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            db.Execute("ROLLBACK");
        } catch (const StoreError&) {
            // A broken connection has nothing left to undo.
        }
        throw;
    }
}

/// A fixed set of connections; each request borrows one for as long as it needs it.
class ConnectionPool {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;

    /// Opens `size` connections with `open` (which throws StoreError).
    ConnectionPool(const Opener& open, std::size_t size);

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

    /// Waits until a connection is free and lends it out once it has recovered from a dropped link. Callers are
    /// served in the order they came: a returned connection goes to the longest waiting one, never to a caller
    /// that arrived after it.
    Lease Borrow();

private:
    struct Waiter {
        std::condition_variable handed;
        std::unique_ptr<Connection> connection;
    };

    void Return(std::unique_ptr<Connection> connection);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::deque<Waiter*> waiting_;
};

/// Brings a SQLite file's schema up to date: `migrations[i]` takes a file of user_version i to i + 1, each run
/// once, in order (a file from a newer version is refused). Throws StoreError.
void MigrateSqlite(Connection& db, const std::string& name, std::span<const char* const> migrations);

}  // namespace vexor::server
