#include "server/promoter_store.h"

#include <map>

#include "server/database.h"
#include "server/secret_tokens.h"

namespace vexor::server {
namespace {

constexpr int kSchemaVersion = 1;
constexpr std::int64_t kSessionsKeptPerUser = 8;
/// 32 random bytes each: far beyond guessing.
constexpr std::size_t kSecretBytes = 32;

constexpr const char* kSchema = R"sql(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    user_name TEXT NOT NULL UNIQUE,
    app_version INTEGER NOT NULL DEFAULT 0,
    registered_at TEXT NOT NULL,
    account_id TEXT UNIQUE,
    email TEXT,
    born TEXT,
    entered_at TEXT
);
CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    key_digest BLOB NOT NULL UNIQUE,
    token_digest BLOB UNIQUE,
    opened_at TEXT NOT NULL
);
CREATE INDEX sessions_of_user ON sessions(user_id, id);
CREATE TABLE kivets (
    user_id INTEGER NOT NULL REFERENCES users(id),
    cid TEXT NOT NULL,
    scanned_at TEXT NOT NULL,
    PRIMARY KEY (user_id, cid)
) WITHOUT ROWID;
CREATE TABLE score_posts (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id),
    game_id INTEGER NOT NULL,
    score INTEGER NOT NULL,
    posted_at TEXT NOT NULL
);
CREATE TABLE best_scores (
    period TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    game_id INTEGER NOT NULL,
    score INTEGER NOT NULL,
    PRIMARY KEY (period, user_id, game_id)
) WITHOUT ROWID;
CREATE TABLE progress (
    user_id INTEGER PRIMARY KEY REFERENCES users(id),
    summary TEXT NOT NULL,
    reported_at TEXT NOT NULL
);
)sql";

constexpr const char* kUserColumns = "SELECT id, user_name, app_version, account_id, email FROM users ";

UserRecord ReadUser(const Query& row) {
    UserRecord user;
    user.id = row.Int(0);
    user.userName = row.Text(1);
    user.appVersion = row.Int(2);
    user.accountId = row.IsNull(3) ? std::string() : row.Text(3);
    user.email = row.IsNull(4) ? std::string() : row.Text(4);
    return user;
}

std::optional<UserRecord> FindUserBy(Connection& db, const char* sql, auto&& bind) {
    Query query = db.Prepare(sql);
    bind(query);
    if (!query.NextRow()) return std::nullopt;
    return ReadUser(query);
}

std::optional<UserRecord> FindUserNamed(Connection& db, std::string_view userName) {
    static const std::string sql = std::string(kUserColumns) + "WHERE user_name = ?1";
    return FindUserBy(db, sql.c_str(), [&](Query& q) { q.Bind(1, userName); });
}

/// The user of the log-in whose `column` holds the digest of the secret.
std::string SessionUserQuery(const char* column) {
    return std::string(kUserColumns) + "WHERE id = (SELECT user_id FROM sessions WHERE " + column + " = ?1)";
}

std::optional<UserRecord> UserOfSecret(ConnectionPool& pool, const std::string& sql, std::string_view secret) {
    const TokenDigest digest = DigestOfToken(secret);
    auto db = pool.Borrow();
    return FindUserBy(*db, sql.c_str(), [&](Query& q) { q.Bind(1, digest); });
}

/// Whether the statement just run changed a row.
bool Changed(Connection& db) {
    Query changes = db.Prepare("SELECT changes()");
    return changes.NextRow() && changes.Int(0) > 0;
}

SessionKeys InsertSession(Connection& db, std::int64_t userId, bool withAccessToken, engine::DateTime now) {
    SessionKeys keys;
    keys.userKey = NewHexSecret(kSecretBytes);
    if (withAccessToken) keys.accessToken = NewHexSecret(kSecretBytes);
    const TokenDigest keyDigest = DigestOfToken(keys.userKey);
    {
        Query insert =
            db.Prepare("INSERT INTO sessions (user_id, key_digest, token_digest, opened_at) VALUES (?1, ?2, ?3, ?4)");
        insert.Bind(1, userId).Bind(2, keyDigest).Bind(4, now.ToStoredText());
        if (withAccessToken) {
            const TokenDigest tokenDigest = DigestOfToken(keys.accessToken);
            insert.Bind(3, tokenDigest);
        } else {
            insert.BindNull(3);
        }
        insert.Run();
    }
    Query prune = db.Prepare(
        "DELETE FROM sessions WHERE user_id = ?1 AND id NOT IN "
        "(SELECT id FROM sessions WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2)");
    prune.Bind(1, userId).Bind(2, kSessionsKeptPerUser).Run();
    return keys;
}

}  // namespace

std::string MonthPeriod(engine::DateTime localNow) {
    return localNow.Format("yyyy-MM");
}

PromoterStore::PromoterStore(const std::filesystem::path& file, std::size_t connections)
    : pool_(std::make_unique<ConnectionPool>(file, connections == 0 ? 1 : connections, kSchema, kSchemaVersion)) {}

PromoterStore::~PromoterStore() = default;

std::optional<UserRecord> PromoterStore::RegisterUserName(std::string_view userName, std::int64_t appVersion,
                                                          engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    Query insert = db->Prepare("INSERT INTO users (user_name, app_version, registered_at) VALUES (?1, ?2, ?3)");
    insert.Bind(1, userName).Bind(2, appVersion).Bind(3, now.ToStoredText());
    if (insert.Next() == Query::Step::ConstraintBroken) return std::nullopt;
    UserRecord user;
    user.id = db->LastInsertId();
    user.userName = std::string(userName);
    user.appVersion = appVersion;
    return user;
}

std::optional<UserRecord> PromoterStore::FindUser(std::string_view userName) {
    auto db = pool_->Borrow();
    return FindUserNamed(*db, userName);
}

EntryResult PromoterStore::EnterCompetition(std::string_view userName, std::string_view accountId,
                                            std::string_view email, std::string_view birthDate, std::int64_t appVersion,
                                            engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    WriteTransaction transaction(*db);
    EntryResult result;
    auto user = FindUserNamed(*db, userName);
    if (!user) return result;
    if (user->IsContestant() && user->accountId != accountId) {
        result.outcome = EntryOutcome::NameHeldByOtherAccount;
        return result;
    }
    {
        Query other = db->Prepare("SELECT 1 FROM users WHERE account_id = ?1 AND id <> ?2");
        other.Bind(1, accountId).Bind(2, user->id);
        if (other.NextRow()) {
            result.outcome = EntryOutcome::AccountHoldsOtherName;
            return result;
        }
    }
    {
        Query update = db->Prepare(
            "UPDATE users SET account_id = ?2, email = ?3, born = ?4, app_version = ?5, "
            "entered_at = COALESCE(entered_at, ?6) WHERE id = ?1");
        update.Bind(1, user->id).Bind(2, accountId).Bind(3, email).Bind(4, birthDate).Bind(5, appVersion);
        update.Bind(6, now.ToStoredText()).Run();
    }
    result.keys = InsertSession(*db, user->id, true, now);
    transaction.Commit();
    user->accountId = std::string(accountId);
    user->email = std::string(email);
    user->appVersion = appVersion;
    result.outcome = EntryOutcome::Entered;
    result.user = std::move(*user);
    return result;
}

SessionKeys PromoterStore::OpenSession(std::int64_t userId, bool withAccessToken,
                                       std::optional<std::int64_t> appVersion, engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    WriteTransaction transaction(*db);
    if (appVersion) {
        Query update = db->Prepare("UPDATE users SET app_version = ?2 WHERE id = ?1");
        update.Bind(1, userId).Bind(2, *appVersion).Run();
    }
    SessionKeys keys = InsertSession(*db, userId, withAccessToken, now);
    transaction.Commit();
    return keys;
}

std::optional<UserRecord> PromoterStore::UserOfKey(std::string_view userKey) {
    static const std::string sql = SessionUserQuery("key_digest");
    return UserOfSecret(*pool_, sql, userKey);
}

std::optional<UserRecord> PromoterStore::UserOfAccessToken(std::string_view accessToken) {
    static const std::string sql = SessionUserQuery("token_digest");
    return UserOfSecret(*pool_, sql, accessToken);
}

bool PromoterStore::AddKivet(std::int64_t userId, std::string_view cid, engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    Query insert =
        db->Prepare("INSERT INTO kivets (user_id, cid, scanned_at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING");
    insert.Bind(1, userId).Bind(2, cid).Bind(3, now.ToStoredText()).Run();
    return Changed(*db);
}

void PromoterStore::AddScore(std::int64_t userId, std::int64_t gameId, std::int64_t score, engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    WriteTransaction transaction(*db);
    {
        Query log = db->Prepare("INSERT INTO score_posts (user_id, game_id, score, posted_at) VALUES (?1, ?2, ?3, ?4)");
        log.Bind(1, userId).Bind(2, gameId).Bind(3, score).Bind(4, now.ToStoredText()).Run();
    }
    const std::string month = MonthPeriod(now);
    for (const std::string_view period : {std::string_view(month), kOverallPeriod}) {
        Query best = db->Prepare(
            "INSERT INTO best_scores (period, user_id, game_id, score) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT DO UPDATE SET score = MAX(score, excluded.score)");
        best.Bind(1, period).Bind(2, userId).Bind(3, gameId).Bind(4, score).Run();
    }
    transaction.Commit();
}

bool PromoterStore::SaveProgress(std::string_view userName, std::string_view summary, engine::DateTime now) {
    const auto writer = pool_->LockWriter();
    auto db = pool_->Borrow();
    Query upsert = db->Prepare(
        "INSERT INTO progress (user_id, summary, reported_at) "
        "SELECT id, ?2, ?3 FROM users WHERE user_name = ?1 "
        "ON CONFLICT DO UPDATE SET summary = excluded.summary, reported_at = excluded.reported_at");
    upsert.Bind(1, userName).Bind(2, summary).Bind(3, now.ToStoredText()).Run();
    return Changed(*db);
}

std::vector<ContestantTotals> PromoterStore::Contestants(std::string_view period) {
    auto db = pool_->Borrow();
    // One read transaction, so the scores and the Kivets come from the same moment.
    db->Execute("BEGIN");
    std::vector<ContestantTotals> contestants;
    std::map<std::int64_t, std::size_t> byId;
    try {
        {
            Query scores = db->Prepare(
                "SELECT u.id, u.user_name, b.total FROM users u LEFT JOIN "
                "(SELECT user_id, SUM(score) AS total FROM best_scores WHERE period = ?1 GROUP BY user_id) b "
                "ON b.user_id = u.id WHERE u.account_id IS NOT NULL ORDER BY u.id");
            scores.Bind(1, period);
            while (scores.NextRow()) {
                ContestantTotals totals;
                totals.userId = scores.Int(0);
                totals.userName = scores.Text(1);
                totals.hasScores = !scores.IsNull(2);
                totals.gameScore = totals.hasScores ? scores.Int(2) : 0;
                byId.emplace(totals.userId, contestants.size());
                contestants.push_back(std::move(totals));
            }
        }
        {
            Query kivets = db->Prepare(
                "SELECT k.user_id, k.cid FROM kivets k JOIN users u ON u.id = k.user_id "
                "WHERE u.account_id IS NOT NULL");
            while (kivets.NextRow()) {
                if (const auto it = byId.find(kivets.Int(0)); it != byId.end())
                    contestants[it->second].kivets.push_back(kivets.Text(1));
            }
        }
        db->Execute("COMMIT");
    } catch (...) {
        db->Execute("ROLLBACK");
        throw;
    }
    return contestants;
}

}  // namespace vexor::server
