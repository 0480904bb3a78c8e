/*
 * Keeps users, log-ins, Kivets, scores and progress in a SQLite file and answers ranking queries
 * from them. Changes run as callbacks handed to `writer_->Run`, while lookups borrow a connection
 * from `pool_`. The `standings` table is derived data: the constructor recomputes it from
 * `best_scores` and `kivets`, and later scores, scans and entries add their differences to it. A
 * month has to be seeded from the overall rows before Kivets are added to it, which `EnsureMonth`
 * and `SeedMonth` see to. `seeded_`, guarded by `seededMutex_`, remembers the months this process
 * has already seeded.
 */
#include "server/promoter_store.h"

#include <map>

#include "server/board_queries.h"
#include "server/kivet_values.h"
#include "server/leaderboard.h"

#include "server/database.h"
#include "server/group_commit.h"
#include "server/secret_tokens.h"

namespace vexor::server {
namespace {

// The ninth log-in of a user deletes the oldest one, whose key and access token then stop
// resolving to a user.
constexpr std::int64_t kSessionsKeptPerUser = 8;
/// 32 random bytes each: far beyond guessing.
constexpr std::size_t kSecretBytes = 32;

// A user is a contestant exactly when `account_id` is set. UNIQUE accepts many NULLs in SQLite, so
// any number of users may have no account and any number of sessions no access token.
// `best_scores` holds one row per period, user and game, where the period is a month or the
// overall one. Several statements spell the overall period as the literal 'all', so
// `kOverallPeriod` has to stay equal to it.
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

/// Each takes the schema one version further.
constexpr const char* kMigrations[] = {kSchema, board_sql::kSchema};

// `ReadUser` reads these columns by position, so the order here and the indexes there must change
// together. The trailing space lets callers append their WHERE clause directly.
constexpr const char* kUserColumns = "SELECT id, user_name, app_version, account_id, email FROM users ";

// Needs a query standing on a row that was selected with `kUserColumns`. A NULL account or email
// becomes an empty string.
UserRecord ReadUser(const Query& row) {
    UserRecord user;
    user.id = row.Int(0);
    user.userName = row.Text(1);
    user.appVersion = row.Int(2);
    user.accountId = row.IsNull(3) ? std::string() : row.Text(3);
    user.email = row.IsNull(4) ? std::string() : row.Text(4);
    return user;
}

// `bind` sets the parameters before the first step. Only the first row is read, so the condition
// should match one user at most.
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
    // `column` is pasted into the SQL text and must be a fixed column name; the digest itself is
    // bound as ?1. For an unknown digest the subquery yields NULL, which equals no id, so no user
    // is found.
    return std::string(kUserColumns) + "WHERE id = (SELECT user_id FROM sessions WHERE " + column + " = ?1)";
}

// The sessions table holds digests only, so the secret is hashed and looked up by its digest.
// Hashing comes before `Borrow`, so it does not keep a pooled connection busy.
std::optional<UserRecord> UserOfSecret(ConnectionPool& pool, const std::string& sql, std::string_view secret) {
    const TokenDigest digest = DigestOfToken(secret);
    auto db = pool.Borrow();
    return FindUserBy(*db, sql.c_str(), [&](Query& q) { q.Bind(1, digest); });
}

/// Whether the statement just run changed a row.
bool Changed(Connection& db) {
    // SQLite's changes() reports the latest finished INSERT, UPDATE or DELETE on this connection.
    // Call this right after the statement in question and on the same connection, or it describes
    // another one. An insert skipped by ON CONFLICT DO NOTHING counts as 0.
    Query changes = db.Prepare("SELECT changes()");
    return changes.NextRow() && changes.Int(0) > 0;
}

// The returned keys are the only place where the plain secrets appear; the row gets their digests,
// so a lost key cannot be read back from the database.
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
            // NULL keeps the UNIQUE constraint satisfied for any number of log-ins without an
            // access token, where a shared placeholder value would collide.
            insert.BindNull(3);
        }
        insert.Run();
    }
    // Runs after the insert, so the new log-in counts among those kept and, having the highest id,
    // survives. If a user holds ids 3 to 10 and gets 11, row 3 is deleted.
    Query prune = db.Prepare(
        "DELETE FROM sessions WHERE user_id = ?1 AND id NOT IN "
        "(SELECT id FROM sessions WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2)");
    prune.Bind(1, userId).Bind(2, kSessionsKeptPerUser).Run();
    return keys;
}

bool IsContestant(Connection& db, std::int64_t userId) {
    Query query = db.Prepare("SELECT 1 FROM users WHERE id = ?1 AND account_id IS NOT NULL");
    query.Bind(1, userId);
    return query.NextRow();
}

/// Adds to a user's row of `period` (created when missing): `games` to its game score and `kivets` Kivets worth
/// `value` to its Kivet score. A new month row starts from the Kivets of the user's overall row, which every
/// period shares, so Kivets go to the month before they go to the overall row.
void AddToStanding(Connection& db, std::string_view period, std::int64_t userId, std::int64_t games, bool scored,
                   std::int64_t kivets, std::int64_t value) {
    // The aggregates without GROUP BY always give one row, so a missing overall row counts as 0
    // Kivets worth 0; for 'all' itself the condition excludes every row, with the same effect. If
    // the overall row has 2 Kivets worth 30, adding 1 worth 10 to a missing month row inserts 3
    // Kivets worth 40, while an existing month row just grows by 1 and 10. `has_scores` never
    // falls back to 0. "WHERE true" keeps SQLite from reading ON CONFLICT as part of a join.
    Query upsert = db.Prepare(
        "INSERT INTO standings (period, user_id, game_score, has_scores, kivet_count, kivets_score, total) "
        "SELECT ?1, ?2, ?3, ?4, a.n + ?5, a.v + ?6, ?3 + a.v + ?6 FROM "
        "(SELECT COALESCE(MAX(kivet_count), 0) AS n, COALESCE(MAX(kivets_score), 0) AS v FROM standings "
        "WHERE period = 'all' AND user_id = ?2 AND ?1 <> 'all') a WHERE true "
        "ON CONFLICT DO UPDATE SET game_score = game_score + ?3, has_scores = MAX(has_scores, ?4), "
        "kivet_count = kivet_count + ?5, kivets_score = kivets_score + ?6, total = total + ?3 + ?6");
    upsert.Bind(1, period).Bind(2, userId).Bind(3, games).Bind(4, scored ? 1 : 0).Bind(5, kivets).Bind(6, value);
    upsert.Run();
}

}  // namespace

/// Months are seeded once, at their first use: the Kivets stay from month to month, so every Kivet holder starts
/// the month with a row of its Kivets alone.
void PromoterStore::SeedMonth(Connection& db, const std::string& month) {
    // The inserted mark decides who seeds: a later call for the same month changes no row here and
    // returns before touching `standings`.
    Query mark = db.Prepare("INSERT INTO seeded_periods (period) VALUES (?1) ON CONFLICT DO NOTHING");
    mark.Bind(1, month).Run();
    if (!Changed(db)) return;
    // Seeded rows have a total equal to their Kivet score and `has_scores` 0. A user who already
    // has a row for the month keeps it unchanged.
    Query seed = db.Prepare(
        "INSERT INTO standings (period, user_id, game_score, has_scores, kivet_count, kivets_score, total) "
        "SELECT ?1, user_id, 0, 0, kivet_count, kivets_score, kivets_score FROM standings "
        "WHERE period = 'all' AND kivet_count > 0 ON CONFLICT DO NOTHING");
    seed.Bind(1, month).Run();
}

// The lock is not held while the writer works, so two threads may both ask for the same month; the
// mark in `SeedMonth` makes the second request do nothing. The month enters `seeded_` only after
// `Run` has returned, so no other thread skips the seeding while it is still under way.
void PromoterStore::EnsureMonth(const std::string& month) {
    {
        std::lock_guard lock(seededMutex_);
        if (seeded_.count(month) > 0) return;
    }
    writer_->Run([&](Connection& db) { SeedMonth(db, month); });
    std::lock_guard lock(seededMutex_);
    seeded_.insert(month);
}

// Recomputes the table from the stored scores and Kivets, so each start applies the current Kivet
// values to Kivets scanned earlier. The steps build on each other: game scores first, then Kivets,
// and last the month rows copied from the finished overall rows.
void PromoterStore::RebuildStandings() {
    writer_->Run([&](Connection& db) {
        // Both tables are cleared together, since a mark left behind would make `SeedMonth` skip a
        // month whose rows are gone.
        db.Execute("DELETE FROM standings; DELETE FROM seeded_periods;");
        // The game score is the sum of a user's best scores over all games in the period. Kivet
        // columns start at 0 and are filled in below.
        db.Execute(
            "INSERT INTO standings (period, user_id, game_score, has_scores, kivet_count, kivets_score, total) "
            "SELECT b.period, b.user_id, SUM(b.score), 1, 0, 0, SUM(b.score) FROM best_scores b "
            "JOIN users u ON u.id = b.user_id WHERE u.account_id IS NOT NULL GROUP BY b.period, b.user_id");
        // Maps a user id to the number of Kivets held and their summed value. The sum is made here
        // because values come from `values_`, not from a table.
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> kivets;
        {
            Query rows = db.Prepare(
                "SELECT k.user_id, k.cid FROM kivets k JOIN users u ON u.id = k.user_id "
                "WHERE u.account_id IS NOT NULL");
            while (rows.NextRow()) {
                auto& [count, value] = kivets[rows.Int(0)];
                ++count;
                value += values_->ValueOf(rows.Text(1));
            }
        }
        for (const auto& [userId, held] : kivets) {
            // Has no period condition on purpose: the same Kivets count in every period for which
            // the user has a row.
            Query update = db.Prepare(
                "UPDATE standings SET kivet_count = ?2, kivets_score = ?3, total = game_score + ?3 WHERE user_id = ?1");
            update.Bind(1, userId).Bind(2, held.first).Bind(3, held.second).Run();
            // Adding zeros creates the overall row of a user who holds Kivets but has no scores,
            // and leaves an existing one as it was.
            AddToStanding(db, kOverallPeriod, userId, 0, false, 0, 0);
            // Fills the row that may just have been created. For a user with 2 Kivets worth 30 and
            // no scores, the first update finds nothing, the call above inserts zeros, and this
            // sets 2, 30 and a total of 30.
            Query fill = db.Prepare(
                "UPDATE standings SET kivet_count = ?2, kivets_score = ?3, total = game_score + ?3 "
                "WHERE user_id = ?1 AND period = 'all'");
            fill.Bind(1, userId).Bind(2, held.first).Bind(3, held.second).Run();
        }
        // The months with scores get their Kivet holders now; a month without any is seeded at its first use.
        db.Execute("INSERT INTO seeded_periods SELECT DISTINCT period FROM standings WHERE period <> 'all'");
        // Pairs each marked month with each overall Kivet holder; those who already have a row
        // from their scores in that month keep it.
        db.Execute(
            "INSERT INTO standings (period, user_id, game_score, has_scores, kivet_count, kivets_score, total) "
            "SELECT m.period, s.user_id, 0, 0, s.kivet_count, s.kivets_score, s.kivets_score FROM seeded_periods m "
            "JOIN standings s ON s.period = 'all' AND s.kivet_count > 0 WHERE true ON CONFLICT DO NOTHING");
    });
}

std::string MonthPeriod(engine::DateTime localNow) {
    return localNow.Format("yyyy-MM");
}

// A pool size of 0 is raised to 1. `values` is kept as a plain pointer and must outlive the store;
// with null the store creates and owns a default one. The rebuild comes last because it needs both
// the writer and the values.
PromoterStore::PromoterStore(const std::filesystem::path& file, std::size_t connections,
                             std::chrono::milliseconds lockWait, const KivetValues* values)
    : pool_(std::make_unique<ConnectionPool>(file, connections == 0 ? 1 : connections, kMigrations)),
      writer_(std::make_unique<GroupCommitter>(file, lockWait)),
      ownValues_(values ? nullptr : std::make_unique<KivetValues>()),
      values_(values ? values : ownValues_.get()) {
    RebuildStandings();
}

PromoterStore::~PromoterStore() = default;

// Relies on the UNIQUE user name instead of looking it up first: a taken name breaks the
// constraint and gives nullopt.
std::optional<UserRecord> PromoterStore::RegisterUserName(std::string_view userName, std::int64_t appVersion,
                                                          engine::DateTime now) {
    return writer_->Run([&](Connection& db) -> std::optional<UserRecord> {
        Query insert = db.Prepare("INSERT INTO users (user_name, app_version, registered_at) VALUES (?1, ?2, ?3)");
        insert.Bind(1, userName).Bind(2, appVersion).Bind(3, now.ToStoredText());
        if (insert.Next() == Query::Step::ConstraintBroken) return std::nullopt;
        UserRecord user;
        // Must be read before anything else is inserted on this connection.
        user.id = db.LastInsertId();
        user.userName = std::string(userName);
        user.appVersion = appVersion;
        return user;
    });
}

std::optional<UserRecord> PromoterStore::FindUser(std::string_view userName) {
    auto db = pool_->Borrow();
    return FindUserNamed(*db, userName);
}

// Lookup, checks, update, Kivet totals and the new session share one `Run` callback. An unknown
// name returns the result as constructed. The same account may enter again under its name: that
// refreshes its details and opens another session.
EntryResult PromoterStore::EnterCompetition(std::string_view userName, std::string_view accountId,
                                            std::string_view email, std::string_view birthDate, std::int64_t appVersion,
                                            engine::DateTime now) {
    return writer_->Run([&](Connection& db) {
        EntryResult result;
        auto user = FindUserNamed(db, userName);
        if (!user) return result;
        if (user->IsContestant() && user->accountId != accountId) {
            result.outcome = EntryOutcome::NameHeldByOtherAccount;
            return result;
        }
        {
            // Finding the account under another user here gives a distinct outcome before the
            // update could break the UNIQUE `account_id`.
            Query other = db.Prepare("SELECT 1 FROM users WHERE account_id = ?1 AND id <> ?2");
            other.Bind(1, accountId).Bind(2, user->id);
            if (other.NextRow()) {
                result.outcome = EntryOutcome::AccountHoldsOtherName;
                return result;
            }
        }
        {
            // COALESCE keeps the time of the first entry when the user enters again.
            Query update = db.Prepare(
                "UPDATE users SET account_id = ?2, email = ?3, born = ?4, app_version = ?5, "
                "entered_at = COALESCE(entered_at, ?6) WHERE id = ?1");
            update.Bind(1, user->id).Bind(2, accountId).Bind(3, email).Bind(4, birthDate).Bind(5, appVersion);
            update.Bind(6, now.ToStoredText()).Run();
        }
        // `user` was read before the update, so this still tells whether the user was a contestant
        // earlier. It has to come before `accountId` is assigned below; on a repeated entry the
        // Kivets are already in the standings and would count twice.
        if (!user->IsContestant()) {
            // Kivets scanned before entering count from now on.
            Query held = db.Prepare("SELECT cid FROM kivets WHERE user_id = ?1");
            held.Bind(1, user->id);
            std::int64_t count = 0, value = 0;
            while (held.NextRow()) {
                ++count;
                value += values_->ValueOf(held.Text(0));
            }
            if (count > 0) {
                // The month first: a new month row starts from the overall row as it was.
                const std::string month = MonthPeriod(now);
                // Called directly because this code is already inside a `Run` callback. Were the
                // month seeded after the overall row had grown, its new row would already contain
                // these Kivets and the next line would add them again.
                SeedMonth(db, month);
                AddToStanding(db, month, user->id, 0, false, count, value);
                AddToStanding(db, kOverallPeriod, user->id, 0, false, count, value);
            }
        }
        result.keys = InsertSession(db, user->id, true, now);
        user->accountId = std::string(accountId);
        user->email = std::string(email);
        user->appVersion = appVersion;
        result.outcome = EntryOutcome::Entered;
        result.user = std::move(*user);
        return result;
    });
}

// The app version is updated only when one is given. The user id is taken as it is, so it should
// come from an earlier lookup.
SessionKeys PromoterStore::OpenSession(std::int64_t userId, bool withAccessToken,
                                       std::optional<std::int64_t> appVersion, engine::DateTime now) {
    return writer_->Run([&](Connection& db) {
        if (appVersion) {
            Query update = db.Prepare("UPDATE users SET app_version = ?2 WHERE id = ?1");
            update.Bind(1, userId).Bind(2, *appVersion).Run();
        }
        return InsertSession(db, userId, withAccessToken, now);
    });
}

std::optional<UserRecord> PromoterStore::UserOfKey(std::string_view userKey) {
    static const std::string sql = SessionUserQuery("key_digest");
    return UserOfSecret(*pool_, sql, userKey);
}

// A session opened without an access token has a NULL digest, which equals nothing, so it can be
// found by its user key alone.
std::optional<UserRecord> PromoterStore::UserOfAccessToken(std::string_view accessToken) {
    static const std::string sql = SessionUserQuery("token_digest");
    return UserOfSecret(*pool_, sql, accessToken);
}

// Returns false when the user already holds this `cid`, and the standings then stay untouched.
bool PromoterStore::AddKivet(std::int64_t userId, std::string_view cid, engine::DateTime now) {
    const std::string month = MonthPeriod(now);
    // Seeding comes first, so the month's rows are copied from overall rows that do not yet
    // include this Kivet.
    EnsureMonth(month);
    return writer_->Run([&](Connection& db) {
        Query insert =
            db.Prepare("INSERT INTO kivets (user_id, cid, scanned_at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING");
        insert.Bind(1, userId).Bind(2, cid).Bind(3, now.ToStoredText()).Run();
        if (!Changed(db)) return false;
        // A Kivet of someone who is not a contestant is stored without counting;
        // `EnterCompetition` adds it once the user enters.
        if (IsContestant(db, userId)) {
            const std::int64_t value = values_->ValueOf(cid);
            // The month first: a new month row starts from the overall row as it was.
            AddToStanding(db, month, userId, 0, false, 1, value);
            AddToStanding(db, kOverallPeriod, userId, 0, false, 1, value);
        }
        return true;
    });
}

// Each post is logged, even a low one; the best scores and standings change only when it beats the
// earlier best.
void PromoterStore::AddScore(std::int64_t userId, std::int64_t gameId, std::int64_t score, engine::DateTime now) {
    const std::string month = MonthPeriod(now);
    // Seeded once per month and process, in a batch of its own, so that each score skips it.
    EnsureMonth(month);
    writer_->Run([&](Connection& db) {
        {
            Query log =
                db.Prepare("INSERT INTO score_posts (user_id, game_id, score, posted_at) VALUES (?1, ?2, ?3, ?4)");
            log.Bind(1, userId).Bind(2, gameId).Bind(3, score).Bind(4, now.ToStoredText()).Run();
        }
        const bool ranked = IsContestant(db, userId);
        // The two periods are judged separately. With an overall best of 200 and a month best of
        // 100, a score of 150 leaves the overall rows alone and adds 50 to the month. Overall may
        // come first here because no Kivets are added, so the figures a new month row copies from
        // it are unaffected.
        for (const std::string_view period : {kOverallPeriod, std::string_view(month)}) {
            std::optional<std::int64_t> before;
            {
                Query old = db.Prepare("SELECT score FROM best_scores WHERE period = ?1 AND user_id = ?2 AND game_id = ?3");
                old.Bind(1, period).Bind(2, userId).Bind(3, gameId);
                if (old.NextRow()) before = old.Int(0);
            }
            // An equal score changes nothing either. A first score always passes, even 0, so the
            // user is marked as having scores.
            if (before && *before >= score) continue;
            Query best = db.Prepare(
                "INSERT INTO best_scores (period, user_id, game_id, score) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT DO UPDATE SET score = MAX(score, excluded.score)");
            best.Bind(1, period).Bind(2, userId).Bind(3, gameId).Bind(4, score).Run();
            // Only the gain over the earlier best is added, since that best was counted when it
            // was set; a first score counts in full.
            if (ranked) AddToStanding(db, period, userId, score - before.value_or(0), true, 0, 0);
        }
    });
}

// The row is built by selecting the user, so an unknown name inserts nothing and returns false.
// Each user has one row, and a newer report replaces the older.
bool PromoterStore::SaveProgress(std::string_view userName, std::string_view summary, engine::DateTime now) {
    return writer_->Run([&](Connection& db) {
        Query upsert = db.Prepare(
            "INSERT INTO progress (user_id, summary, reported_at) "
            "SELECT id, ?2, ?3 FROM users WHERE user_name = ?1 "
            "ON CONFLICT DO UPDATE SET summary = excluded.summary, reported_at = excluded.reported_at");
        upsert.Bind(1, userName).Bind(2, summary).Bind(3, now.ToStoredText()).Run();
        return Changed(db);
    });
}

Leaderboard PromoterStore::Board(std::string_view period, std::string_view askingName, std::size_t rows) {
    // Done before the read transaction opens, so that its view of the data includes the seeded
    // rows. Without it, a month nobody has scored in would appear empty although Kivet holders
    // belong on it.
    if (period != kOverallPeriod) EnsureMonth(std::string(period));
    auto db = pool_->Borrow();
    Leaderboard board;
    board.user_rank.user_name = std::string(askingName);
    // This answer stands when the asking name has no row in the period.
    board.user_rank.status = "unranked";
    // One read transaction, so the rows and the player's own place come from the same moment.
    db->Execute("BEGIN");
    try {
        {
            Query top = db->Prepare(board_sql::kTop);
            top.Bind(1, period).Bind(2, static_cast<std::int64_t>(rows));
            while (top.NextRow()) {
                LeaderboardData row;
                row.user_name = top.Text(0);
                row.game_score = top.Int(1);
                row.kivets_score = top.Int(2);
                row.total_score = top.Int(3);
                // The position in the list is the rank, starting at 1, because the size is taken
                // before the row is added.
                row.ranks = static_cast<std::int64_t>(board.leaderboard.size() + 1);
                row.status = "ranked";
                // Has to copy the row before the next line moves it away.
                if (row.user_name == askingName) board.user_rank = row;
                board.leaderboard.push_back(std::move(row));
            }
        }
        // Ranks in the list start at 1, so 0 means the asking player was not among the top rows
        // and needs a lookup of their own.
        if (board.user_rank.ranks == 0) {
            Query own = db->Prepare(board_sql::kOwnRow);
            own.Bind(1, period).Bind(2, askingName);
            if (own.NextRow()) {
                LeaderboardData row;
                row.user_name = std::string(askingName);
                row.game_score = own.Int(1);
                row.kivets_score = own.Int(2);
                row.total_score = own.Int(3);
                row.status = "ranked";
                Query ahead = db->Prepare(board_sql::kAhead);
                ahead.Bind(1, period).Bind(2, row.total_score).Bind(3, row.game_score).Bind(4, own.Int(0));
                // The rank is the number of rows ahead plus one: with 11 ahead, the player is
                // 12th.
                row.ranks = ahead.NextRow() ? ahead.Int(0) + 1 : 0;
                board.user_rank = std::move(row);
            }
        }
        db->Execute("COMMIT");
    } catch (...) {
        // Ends the transaction before the connection goes back to the pool; otherwise the next
        // borrower's BEGIN would fail inside the one still open.
        db->Execute("ROLLBACK");
        throw;
    }
    return board;
}

// Works from `best_scores` and `kivets` instead of `standings`, so no month has to be seeded
// first. Contestants without scores or Kivets are included, ordered by user id.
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
                // The left join gives NULL for a contestant without scores in the period, which
                // keeps that case apart from a real sum of 0.
                totals.hasScores = !scores.IsNull(2);
                totals.gameScore = totals.hasScores ? scores.Int(2) : 0;
                // Stores the index the entry is about to get. Pointers into the vector would
                // become invalid as it grows.
                byId.emplace(totals.userId, contestants.size());
                contestants.push_back(std::move(totals));
            }
        }
        {
            // Not limited to `period`, because Kivets count in every period. The raw `cid` texts
            // are returned, and their values are not looked up here.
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
