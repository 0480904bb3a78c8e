/*
 * Implements the SQLite engine behind the Connection and Statement interfaces, along with write
 * transactions, schema migration and the connection pool. A borrowed connection prepares each SQL
 * text once and lends the cached statement out through a Query, which resets it when done. SQLite
 * failures become StoreError, or StoreBusy when a lock was not obtained in time, except for the
 * broken constraints that a step reports as a result. The pool's idle list and waiting queue share
 * one mutex, and connections pass between threads only through them.
 */
#include "server/database.h"

#include <sqlite3.h>

namespace vexor::server {
namespace {

[[noreturn]] void Throw(sqlite3* db, const char* what) {
    const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // Extended codes keep the primary code in their low byte, so the mask catches every variant of
    // SQLITE_BUSY.
    if (db && (sqlite3_errcode(db) & 0xFF) == SQLITE_BUSY) throw StoreBusy(message);
    throw StoreError(message);
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void Bind(int index, std::int64_t value) override { Check(sqlite3_bind_int64(statement_, index, value)); }
    void Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go before the
        // statement is stepped.
        Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void Bind(int index, std::span<const std::uint8_t> blob) override {
        Check(sqlite3_bind_blob64(statement_, index, blob.data(), blob.size(), SQLITE_TRANSIENT));
    }
    void BindNull(int index) override { Check(sqlite3_bind_null(statement_, index)); }

    Step Next() override {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return Step::Row;
        if (rc == SQLITE_DONE) return Step::Done;
        // Only these three constraints are reported as a step; others, such as a broken foreign
        // key, go on to Throw.
        const int extended = sqlite3_extended_errcode(db_);
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
            extended == SQLITE_CONSTRAINT_CHECK)
            return Step::ConstraintBroken;
        Throw(db_, "step");
    }

    std::int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        // The byte count is asked after the text, as it then measures the UTF-8 form, and it keeps
        // text with embedded NULs whole.
        const int length = sqlite3_column_bytes(statement_, column);
        return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    }
    bool IsNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    void Reset() override {
        // A reset alone keeps the bound values, hence the separate clearing. Its return code only
        // repeats the error of the last step, which Next has already reported.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) Throw(db_, "bind");
    }

    sqlite3* db_;
    sqlite3_stmt* statement_;
};

}  // namespace

// Rows are stepped over and dropped. A broken constraint, which a caller of Next could handle, is
// an error here.
void Query::Run() {
    while (true) {
        const Step step = Next();
        if (step == Step::Done) return;
        if (step == Step::ConstraintBroken) throw StoreError("a database constraint refused the change");
    }
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    // Counting the memory in use takes one lock for the whole process at every allocation, which the connections
    // of all threads then queue for; nothing reads the counts. Only possible before SQLite's first use.
    [[maybe_unused]] static const int kNoMemoryCounts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // NOMUTEX leaves out SQLite's own lock per connection, which relies on one thread at a time
    // using it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, and it must still be closed
        // after its message is copied.
        sqlite3_close(db_);
        throw StoreError("cannot open the database " + file.string() + ": " + message);
    }
    // Next compares against extended codes, which steps would not return without this.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));
    try {
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        Execute("PRAGMA foreign_keys=ON");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has some.
    statements_.clear();
    sqlite3_close(db_);
}

void SqliteConnection::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        if ((sqlite3_errcode(db_) & 0xFF) == SQLITE_BUSY) throw StoreBusy(text);
        throw StoreError(text);
    }
}

// Two live queries with the same SQL text on one connection would share a single statement, so the
// first must be gone before the text is prepared again.
Query SqliteConnection::Prepare(const char* sql, RowLock) {
    // One writer at a time: a read inside a write transaction needs no row lock.
    auto [it, fresh] = statements_.try_emplace(sql);
    if (fresh) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            // Otherwise the empty entry would pass for a prepared statement at the next call.
            statements_.erase(it);
            Throw(db_, "prepare");
        }
        it->second = std::make_unique<SqliteStatement>(db_, statement);
    }
    return Query(*it->second);
}

std::int64_t SqliteConnection::Changes() {
    return sqlite3_changes64(db_);
}

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
    connection_.BeginWrite();
}

WriteTransaction::~WriteTransaction() {
    // A COMMIT that throws leaves `open_` set, so the transaction is rolled back here.
    if (!open_) return;
    try {
        connection_.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // A failed statement may already have ended the transaction; nothing is left to undo then.
    }
}

void WriteTransaction::Commit() {
    connection_.Execute("COMMIT");
    open_ = false;
}

void MigrateSqlite(Connection& db, const std::string& name, std::span<const char* const> migrations) {
    const auto schemaVersion = static_cast<std::int64_t>(migrations.size());
    // The version is read under the write lock, so of two processes starting together the second
    // waits and then finds the schema already migrated.
    WriteTransaction transaction(db);
    std::int64_t found = 0;
    {
        // The inner block ends this query, and so resets its statement, before the schema changes
        // and the commit.
        Query version = db.Prepare("PRAGMA user_version");
        if (version.NextRow()) found = version.Int(0);
    }
    if (found > schemaVersion)
        throw StoreError("the database " + name + " was written by a newer server (schema " + std::to_string(found) +
                         ")");
    // With three migrations and a file at version 1, entries 1 and 2 run and the version becomes
    // 3. It is stored in the same transaction, so a failure undoes the steps and the number
    // together.
    for (auto step = found; step < schemaVersion; ++step)
        db.Execute(migrations[static_cast<std::size_t>(step)]);
    if (found < schemaVersion) db.Execute(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
    transaction.Commit();
}

ConnectionPool::ConnectionPool(const Opener& open, std::size_t size) {
    // At least one connection is opened, as Borrow on an empty pool would wait forever.
    while (idle_.size() < std::max<std::size_t>(size, 1))
        idle_.push_back(open());
}

ConnectionPool::Lease::~Lease() {
    // A lease that was moved from holds no connection and returns nothing.
    if (connection_) pool_->Return(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::Borrow() {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(mutex_);
        if (waiting_.empty() && !idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            // The waiter lives on this thread's stack and the queue only points to it; Return
            // unlinks it before handing over a connection. The predicate keeps a spurious wake-up
            // from ending the wait.
            Waiter waiter;
            waiting_.push_back(&waiter);
            waiter.handed.wait(lock, [&] { return waiter.connection != nullptr; });
            connection = std::move(waiter.connection);
        }
    }
    // Outside the lock, as connecting again takes a while; a failure hands the connection back with the lease.
    Lease lease(*this, std::move(connection));
    lease->Recover();
    return lease;
}

void ConnectionPool::Return(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        idle_.push_back(std::move(connection));
        return;
    }
    // Handed over under the lock, so that the waiter (and its condition) is still there when notified.
    Waiter* first = waiting_.front();
    waiting_.pop_front();
    first->connection = std::move(connection);
    first->handed.notify_one();
}

}  // namespace vexor::server
