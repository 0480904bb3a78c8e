#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "server/group_commit.h"
#include "server/store_database.h"

namespace vexor::server {
namespace {

// The type ids of the values a statement binds (from the server's catalogue; fixed since forever).
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kBytea = 17;

/// How many times a write that clashed with a concurrent one runs again before it is answered busy.
constexpr int kWriteAttempts = 8;
/// Group-committing writers of a server, each on a connection of its own: the requests' writes are shared out
/// among them, many to a transaction, so that no server thread waits for a commit and one flush serves a batch.
/// Several side by side keep the database's cores busy while one batch waits for its flush.
constexpr std::size_t kCommitters = 4;
/// Connections for the writes that wait for their own transaction (a month's seeding, a rebuild of the standings):
/// rare, so few. 8 readers, 4 committers and 2 of these a server: six servers stay within the database's default
/// of 100 connections.
constexpr std::size_t kWaitingWriters = 2;

/// The first line of libpq's message, for a one-line reason.
std::string FirstLine(const char* message) {
    std::string text = message ? message : "";
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text.empty() ? "unknown failure" : text;
}

/// `sql` with ?N parameters as $N (outside quoted text), and the highest N.
std::string Translate(const char* sql, RowLock lock, int* parameters) {
    std::string out;
    *parameters = 0;
    bool quoted = false;
    for (const char* c = sql; *c; ++c) {
        if (*c == '\'') quoted = !quoted;
        if (!quoted && *c == '?' && c[1] >= '0' && c[1] <= '9') {
            int number = 0;
            const char* digit = c + 1;
            for (; *digit >= '0' && *digit <= '9'; ++digit)
                number = number * 10 + (*digit - '0');
            *parameters = std::max(*parameters, number);
            out += '$';
            out.append(c + 1, digit);
            c = digit - 1;
            continue;
        }
        out += *c;
    }
    if (lock == RowLock::Share) out += " FOR SHARE";
    if (lock == RowLock::Update) out += " FOR UPDATE";
    return out;
}

class PostgresConnection;

/// Owns one PGresult.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresStatement : public Statement {
public:
    PostgresStatement(PostgresConnection& owner, std::string sql, int parameters)
        : owner_(owner), sql_(std::move(sql)), values_(static_cast<std::size_t>(parameters)),
          types_(static_cast<std::size_t>(parameters), 0), formats_(static_cast<std::size_t>(parameters), 0),
          bound_(static_cast<std::size_t>(parameters), false) {}

    void Bind(int index, std::int64_t value) override { Set(index, std::to_string(value), kInt8, 0); }
    void Bind(int index, std::string_view text) override {
        // Text travels as a C string: a NUL inside would cut it short unseen.
        if (text.find('\0') != std::string_view::npos) throw StoreError("bind: text holds a NUL character");
        Set(index, std::string(text), kText, 0);
    }
    void Bind(int index, std::span<const std::uint8_t> blob) override {
        Set(index, std::string(blob.begin(), blob.end()), kBytea, 1);
    }
    void BindNull(int index) override {
        Slot(index);
        bound_[static_cast<std::size_t>(index - 1)] = false;
        types_[static_cast<std::size_t>(index - 1)] = 0;
    }

    Step Next() override;
    std::int64_t Int(int column) const override {
        const char* text = PQgetvalue(result_.get(), row_, column);
        std::int64_t value = 0;
        if (text) std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    std::string Text(int column) const override {
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }
    bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }
    void Reset() override {
        result_.reset();
        row_ = -1;
        std::fill(bound_.begin(), bound_.end(), false);
        std::fill(types_.begin(), types_.end(), 0);
    }
    /// The connection was reset: its prepared statements are gone.
    void Forget() { prepared_.clear(); }

private:
    void Slot(int index) const {
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) throw StoreError("bind: no such parameter");
    }
    void Set(int index, std::string value, Oid type, int format) {
        Slot(index);
        const auto i = static_cast<std::size_t>(index - 1);
        values_[i] = std::move(value);
        types_[i] = type;
        formats_[i] = format;
        bound_[i] = true;
    }
    const std::string& PreparedName();

    PostgresConnection& owner_;
    std::string sql_;
    std::vector<std::string> values_;
    std::vector<Oid> types_;
    std::vector<int> formats_;
    std::vector<bool> bound_;
    /// The server-side statement of each set of value types (a NULL leaves its type to the server).
    std::map<std::vector<Oid>, std::string> prepared_;
    Result result_;
    int row_ = -1;
};

/// One libpq connection with synchronous commits and a lock timeout of `lockWait`.
class PostgresConnection : public Connection {
public:
    PostgresConnection(const std::string& url, std::chrono::milliseconds lockWait)
        : url_(url), lockWait_(lockWait), conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string reason = FirstLine(conn_ ? PQerrorMessage(conn_) : "out of memory");
            PQfinish(conn_);
            throw StoreError("cannot connect to the database " + DisplayedLocation(url) + ": " + reason);
        }
        // The server's notices (a table that already exists...) are not failures; they stay out of the log.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        try {
            Configure();
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
    ~PostgresConnection() override {
        statements_.clear();
        PQfinish(conn_);
    }

    Dialect Kind() const override { return Dialect::Postgres; }

    void Execute(const char* sql) override {
        const bool ending = std::strcmp(sql, "COMMIT") == 0 || std::strcmp(sql, "ROLLBACK") == 0;
        if (pendingBegin_ && ending) {
            // Nothing ran in the transaction: there is nothing to end.
            pendingBegin_ = nullptr;
            changes_ = 0;
            return;
        }
        // A transaction still to be opened goes in the same message as its first statement.
        const std::string withBegin = pendingBegin_ ? std::string(pendingBegin_) + "; " + sql : std::string();
        pendingBegin_ = nullptr;
        Result result(PQexec(conn_, withBegin.empty() ? sql : withBegin.c_str()));
        Check(result.get(), "execute");
        changes_ = Affected(result.get());
        if (std::strcmp(sql, "COMMIT") == 0 && std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
            throw StoreError("commit: a failed statement had undone the transaction");
    }

    Query Prepare(const char* sql, RowLock lock) override {
        auto& slot = statements_[{sql, lock}];
        if (!slot) {
            int parameters = 0;
            std::string translated = Translate(sql, lock, &parameters);
            slot = std::make_unique<PostgresStatement>(*this, std::move(translated), parameters);
        }
        return Query(*slot);
    }

    std::int64_t Changes() override { return changes_; }

    void LockKey(std::string_view key) override {
        Prepare("SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))", RowLock::None).Bind(1, key).Run();
    }

    /// The transaction opens with its first statement, which saves a round trip to the server.
    void BeginWrite() override {
        Revive();
        pendingBegin_ = "BEGIN";
    }
    void BeginRead() override {
        Revive();
        pendingBegin_ = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    }

    void Recover() override { Revive(); }

    /// The BEGIN that the next statement must send before itself, or nothing.
    const char* TakePendingBegin() { return std::exchange(pendingBegin_, nullptr); }

    PGconn* Native() const { return conn_; }
    std::string NextStatementName() { return "s" + std::to_string(++named_); }
    void Finished(const PGresult* result) { changes_ = Affected(result); }

    /// Throws for a failed result: StoreConflict for a clash with a concurrent transaction, StoreBusy for a lock
    /// wait that ran out or a lost link to the server, StoreError otherwise.
    void Check(const PGresult* result, const char* what) const {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const std::string message =
            std::string(what) + ": " + FirstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        if (code == "40P01" || code == "40001") throw StoreConflict(message);
        if (code == "55P03" || code == "57014") throw StoreBusy(message);
        // The server went away (restarted, or the link broke): the next lease or transaction connects again.
        if (PQstatus(conn_) != CONNECTION_OK) throw StoreBusy(message);
        throw StoreError(message);
    }

private:
    static std::int64_t Affected(const PGresult* result) {
        const char* count = PQcmdTuples(const_cast<PGresult*>(result));
        std::int64_t value = 0;
        if (count && *count) std::from_chars(count, count + std::strlen(count), value);
        return value;
    }

    void Configure() {
        // Every commit is flushed before it is acknowledged, whatever the server's default.
        Execute("SET synchronous_commit = on");
        Execute(("SET lock_timeout = " + std::to_string(std::max<long long>(1, lockWait_.count()))).c_str());
        Execute("SET client_min_messages = warning");
    }

    /// A connection the server dropped is opened again before the next transaction or lease; while the server
    /// cannot be reached this throws StoreBusy, an outage that a later try may not meet.
    void Revive() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreBusy("lost the database " + DisplayedLocation(url_) + ": " + FirstLine(PQerrorMessage(conn_)));
        for (auto& [key, statement] : statements_)
            statement->Forget();
        Configure();
    }

    std::string url_;
    std::chrono::milliseconds lockWait_;
    PGconn* conn_;
    std::map<std::pair<std::string, RowLock>, std::unique_ptr<PostgresStatement>> statements_;
    std::int64_t changes_ = 0;
    std::size_t named_ = 0;
    const char* pendingBegin_ = nullptr;
};

/// Runs the prepared statement `name` right after `begin`, both in one round trip (libpq's pipeline mode): the
/// statement's result, or the failure of either.
Result BeginAndRun(PGconn* conn, const char* begin, const std::string& name, int count, const char* const* values,
                   const int* lengths, const int* formats) {
    if (PQenterPipelineMode(conn) != 1) return Result();
    Result failed;
    Result answer;
    const bool sent = PQsendQueryParams(conn, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryPrepared(conn, name.c_str(), count, values, lengths, formats, 0) == 1 &&
                      PQpipelineSync(conn) == 1;
    // Each query's results end with a null, and the sync point's result ends the pipeline; a broken connection
    // gives nulls alone.
    for (int query = 0; sent && query < 3;) {
        PGresult* raw = PQgetResult(conn);
        if (!raw) {
            ++query;
            continue;
        }
        Result result(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC) break;
        if (query == 0 && status != PGRES_COMMAND_OK && !failed) failed = std::move(result);
        if (query == 1 && !answer) answer = std::move(result);
    }
    PQexitPipelineMode(conn);
    if (!sent) return Result();
    return failed ? std::move(failed) : std::move(answer);
}

const std::string& PostgresStatement::PreparedName() {
    auto [it, fresh] = prepared_.try_emplace(types_);
    if (fresh) {
        const std::string name = owner_.NextStatementName();
        Result result(PQprepare(owner_.Native(), name.c_str(), sql_.c_str(), static_cast<int>(types_.size()),
                                types_.data()));
        try {
            owner_.Check(result.get(), "prepare");
        } catch (...) {
            prepared_.erase(it);
            throw;
        }
        it->second = name;
    }
    return it->second;
}

Statement::Step PostgresStatement::Next() {
    if (!result_) {
        const std::string& name = PreparedName();
        std::vector<const char*> values(values_.size(), nullptr);
        std::vector<int> lengths(values_.size(), 0);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (!bound_[i]) continue;
            values[i] = values_[i].data();
            lengths[i] = static_cast<int>(values_[i].size());
        }
        if (const char* begin = owner_.TakePendingBegin()) {
            result_ = BeginAndRun(owner_.Native(), begin, name, static_cast<int>(values.size()), values.data(),
                                  lengths.data(), formats_.data());
        } else {
            result_.reset(PQexecPrepared(owner_.Native(), name.c_str(), static_cast<int>(values.size()),
                                         values.data(), lengths.data(), formats_.data(), 0));
        }
        const char* state = result_ ? PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (state && (std::strcmp(state, "23505") == 0 || std::strcmp(state, "23514") == 0)) {
            // The transaction is undone from here on: its commit fails unless it is rolled back.
            result_.reset();
            return Step::ConstraintBroken;
        }
        owner_.Check(result_.get(), "step");
        owner_.Finished(result_.get());
    }
    if (row_ + 1 < PQntuples(result_.get())) {
        ++row_;
        return Step::Row;
    }
    return Step::Done;
}

void Rollback(Connection& db) {
    try {
        db.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // A broken connection has nothing left to undo.
    }
}

/// Brings the schema up to date under a lock of its own, so that servers starting together migrate once.
void MigratePostgres(Connection& db, const std::string& name, std::span<const char* const> migrations) {
    const auto schemaVersion = static_cast<std::int64_t>(migrations.size());
    WriteTransaction transaction(db);
    db.LockKey("vexor schema migration");
    db.Execute("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    std::optional<std::int64_t> found;
    {
        Query version = db.Prepare("SELECT version FROM schema_version");
        if (version.NextRow()) found = version.Int(0);
    }
    if (!found) db.Execute("INSERT INTO schema_version (version) VALUES (0)");
    const std::int64_t from = found.value_or(0);
    if (from > schemaVersion)
        throw StoreError("the database " + name + " was written by a newer server (schema " + std::to_string(from) +
                         ")");
    for (auto step = from; step < schemaVersion; ++step)
        db.Execute(migrations[static_cast<std::size_t>(step)]);
    Query update = db.Prepare("UPDATE schema_version SET version = ?1");
    update.Bind(1, schemaVersion).Run();
    transaction.Commit();
}

/// Any number of server processes share the database, with row locks where a write decides on what it read. The
/// queued writes go to a few group-committing writers; a write that waits for its result is a transaction of its
/// own on a pooled connection. Either way a write that clashed with a concurrent one runs again.
class PostgresDatabase : public StoreDatabase {
public:
    PostgresDatabase(const std::string& url, std::size_t connections, std::chrono::milliseconds lockWait,
                     std::span<const char* const> migrations)
        : readers_(
              [&, first = true]() mutable -> std::unique_ptr<Connection> {
                  auto connection = std::make_unique<PostgresConnection>(url, lockWait);
                  if (first) MigratePostgres(*connection, DisplayedLocation(url), migrations);
                  first = false;
                  return connection;
              },
              connections),
          writers_([&] { return std::make_unique<PostgresConnection>(url, lockWait); }, kWaitingWriters) {
        for (std::size_t i = 0; i < kCommitters; ++i)
            committers_.push_back(std::make_unique<GroupCommitter>(std::make_unique<PostgresConnection>(url, lockWait)));
    }

    ConnectionPool::Lease Borrow() override { return readers_.Borrow(); }

    void Submit(std::function<void(Connection&)> write, std::function<void(std::exception_ptr)> done) override {
        const std::size_t turn = nextCommitter_.fetch_add(1, std::memory_order_relaxed) % committers_.size();
        committers_[turn]->Submit(std::move(write), std::move(done));
    }

    void Write(const std::function<void(Connection&)>& write) override {
        auto db = writers_.Borrow();
        for (int attempt = 1;; ++attempt) {
            try {
                db->BeginWrite();
                write(*db);
                db->Execute("COMMIT");
                return;
            } catch (const StoreConflict&) {
                Rollback(*db);
                if (attempt == kWriteAttempts) throw;
            } catch (...) {
                Rollback(*db);
                throw;
            }
        }
    }

private:
    ConnectionPool readers_;
    ConnectionPool writers_;
    std::atomic<std::size_t> nextCommitter_{0};
    /// Declared last, so they finish the writes queued in them first, while everything else is still there.
    std::vector<std::unique_ptr<GroupCommitter>> committers_;
};

}  // namespace

std::unique_ptr<Connection> OpenPostgresConnection(const std::string& url, std::chrono::milliseconds lockWait) {
    return std::make_unique<PostgresConnection>(url, lockWait);
}

std::unique_ptr<StoreDatabase> OpenPostgresDatabase(const std::string& url, std::size_t connections,
                                                    std::chrono::milliseconds lockWait,
                                                    std::span<const char* const> migrations) {
    return std::make_unique<PostgresDatabase>(url, connections, lockWait, migrations);
}

}  // namespace vexor::server
