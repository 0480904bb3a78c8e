#include "server/database.h"

#include <sqlite3.h>

namespace vexor::server {
namespace {

[[noreturn]] void Throw(sqlite3* db, const char* what) {
    const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    if (db && (sqlite3_errcode(db) & 0xFF) == SQLITE_BUSY) throw StoreBusy(message);
    throw StoreError(message);
}

}  // namespace

Query::~Query() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

void Query::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) Throw(db_, what);
}

Query& Query::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value), "bind");
    return *this;
}

Query& Query::Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
    return *this;
}

Query& Query::Bind(int index, std::span<const std::uint8_t> blob) {
    Check(sqlite3_bind_blob64(statement_, index, blob.data(), blob.size(), SQLITE_TRANSIENT), "bind");
    return *this;
}

Query& Query::BindNull(int index) {
    Check(sqlite3_bind_null(statement_, index), "bind");
    return *this;
}

Query::Step Query::Next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    const int extended = sqlite3_extended_errcode(db_);
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
        extended == SQLITE_CONSTRAINT_CHECK)
        return Step::ConstraintBroken;
    Throw(db_, "step");
}

void Query::Run() {
    while (true) {
        const Step step = Next();
        if (step == Step::Done) return;
        if (step == Step::ConstraintBroken) throw StoreError("a database constraint refused the change");
    }
}

std::int64_t Query::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Query::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int length = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

bool Query::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Connection::Connection(const std::filesystem::path& file, std::chrono::milliseconds busyWait) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open the database " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyWait.count()));
    try {
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        Execute("PRAGMA foreign_keys=ON");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Connection::~Connection() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void Connection::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        if ((sqlite3_errcode(db_) & 0xFF) == SQLITE_BUSY) throw StoreBusy(text);
        throw StoreError(text);
    }
}

Query Connection::Prepare(const char* sql) {
    auto [it, fresh] = statements_.try_emplace(sql, nullptr);
    if (fresh) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &it->second, nullptr) != SQLITE_OK) {
            statements_.erase(it);
            Throw(db_, "prepare");
        }
    }
    return Query(db_, it->second);
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
    connection_.Execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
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

ConnectionPool::ConnectionPool(const std::filesystem::path& file, std::size_t size,
                               std::span<const char* const> migrations) {
    auto first = std::make_unique<Connection>(file);
    const auto schemaVersion = static_cast<std::int64_t>(migrations.size());
    {
        WriteTransaction transaction(*first);
        std::int64_t found = 0;
        {
            Query version = first->Prepare("PRAGMA user_version");
            if (version.NextRow()) found = version.Int(0);
        }
        if (found > schemaVersion)
            throw StoreError("the database " + file.string() + " was written by a newer server (schema " +
                             std::to_string(found) + ")");
        for (auto step = found; step < schemaVersion; ++step)
            first->Execute(migrations[static_cast<std::size_t>(step)]);
        if (found < schemaVersion) first->Execute(("PRAGMA user_version=" + std::to_string(schemaVersion)).c_str());
        transaction.Commit();
    }
    idle_.push_back(std::move(first));
    while (idle_.size() < size)
        idle_.push_back(std::make_unique<Connection>(file));
}

ConnectionPool::Lease::~Lease() {
    if (connection_) pool_->Return(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::Borrow() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void ConnectionPool::Return(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    freed_.notify_one();
}

}  // namespace vexor::server
