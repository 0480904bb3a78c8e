#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/date_time.h"

namespace vexor::server {

class Connection;
class KivetValues;
class BoardCache;
class StoreDatabase;
struct BoardRead;
struct Leaderboard;

/// A registered user name and, once it entered the competition, the game-services account that holds it.
struct UserRecord {
    std::int64_t id = 0;
    std::string userName;
    std::int64_t appVersion = 0;
    /// Empty until the name entered the competition.
    std::string accountId;
    std::string email;

    bool IsContestant() const { return !accountId.empty(); }
};

/// The credentials of one log-in, in the clear only on their way to the client.
struct SessionKeys {
    std::string userKey;
    /// Empty when the log-in did not prove the game-services account.
    std::string accessToken;
};

enum class EntryOutcome { Entered, UnknownName, NameHeldByOtherAccount, AccountHoldsOtherName };

struct EntryResult {
    EntryOutcome outcome = EntryOutcome::UnknownName;
    UserRecord user;
    SessionKeys keys;
};

/// What one contestant has on a board: the sum of the best score per game id in the period, whether any score
/// counted, and the distinct Kivets registered.
struct ContestantTotals {
    std::int64_t userId = 0;
    std::string userName;
    std::int64_t gameScore = 0;
    bool hasScores = false;
    std::vector<std::string> kivets;
};

/// The board periods: a calendar month as "yyyy-MM", or everything.
inline constexpr std::string_view kOverallPeriod = "all";
std::string MonthPeriod(engine::DateTime localNow);

/// The promoter's records: users, log-ins, Kivets, scores and progress reports, in one SQLite file or in a
/// PostgreSQL database that several server processes share. Safe to call from any number of threads (and
/// processes, on PostgreSQL); every change is all or nothing and on disk once the call returns (on SQLite, changes
/// of concurrent callers share one commit). Only digests of user keys and access tokens are stored. Throws
/// StoreError when the database fails, StoreBusy when another process held a lock for longer than `lockWait`.
class PromoterStore {
public:
    /// Told once a queued write is over: its result, or why nothing of it was kept (a default result then). It may
    /// be told on another thread, in the order the writes were queued, and must not block.
    template <class Result>
    using Then = std::function<void(std::exception_ptr failure, Result result)>;
    using Done = std::function<void(std::exception_ptr failure)>;

    /// Opens the database at `database` (a SQLite file, created when new, or a "postgresql://" URL) with
    /// `connections` reading connections. The board standings follow `values` (nothing: every Kivet is worth 0),
    /// which must outlive the store: they are rebuilt from the scores and Kivets at opening when they were kept
    /// with other values.
    PromoterStore(const std::string& database, std::size_t connections,
                  std::chrono::milliseconds lockWait = std::chrono::milliseconds(2000),
                  const KivetValues* values = nullptr);
    ~PromoterStore();

    /// Nothing when the name is already registered (exactly one of any number of concurrent callers wins).
    std::optional<UserRecord> RegisterUserName(std::string_view userName, std::int64_t appVersion,
                                               engine::DateTime now);
    /// Each write also comes as a form that queues it and returns at once, telling `then` when it is durable;
    /// checks that come before the write itself (none of these) may still throw.
    void RegisterUserName(std::string_view userName, std::int64_t appVersion, engine::DateTime now,
                          Then<std::optional<UserRecord>> then);
    std::optional<UserRecord> FindUser(std::string_view userName);

    /// Enters a registered name into the competition for `accountId` (again for the same account: the birth date
    /// and e-mail are updated) and opens a log-in with an access token. One account holds one name.
    EntryResult EnterCompetition(std::string_view userName, std::string_view accountId, std::string_view email,
                                 std::string_view birthDate, std::int64_t appVersion, engine::DateTime now);
    void EnterCompetition(std::string_view userName, std::string_view accountId, std::string_view email,
                          std::string_view birthDate, std::int64_t appVersion, engine::DateTime now,
                          Then<EntryResult> then);

    /// A new log-in for the user: a fresh user key and, when asked, an access token. The newest few log-ins of a
    /// user stay valid (a player on two devices), older ones lapse.
    SessionKeys OpenSession(std::int64_t userId, bool withAccessToken, std::optional<std::int64_t> appVersion,
                            engine::DateTime now);
    void OpenSession(std::int64_t userId, bool withAccessToken, std::optional<std::int64_t> appVersion,
                     engine::DateTime now, Then<SessionKeys> then);
    std::optional<UserRecord> UserOfKey(std::string_view userKey);
    std::optional<UserRecord> UserOfAccessToken(std::string_view accessToken);

    /// True when the Kivet is new for the user; a repeated scan changes nothing.
    bool AddKivet(std::int64_t userId, std::string_view cid, engine::DateTime now);
    void AddKivet(std::int64_t userId, std::string_view cid, engine::DateTime now, Then<bool> then);
    /// Logs the score and keeps it as the best of its game id for the month of `now` and overall when higher.
    void AddScore(std::int64_t userId, std::int64_t gameId, std::int64_t score, engine::DateTime now);
    void AddScore(std::int64_t userId, std::int64_t gameId, std::int64_t score, engine::DateTime now, Done then);
    /// Keeps the newest progress summary of a user; false for an unknown name.
    bool SaveProgress(std::string_view userName, std::string_view summary, engine::DateTime now);
    void SaveProgress(std::string_view userName, std::string_view summary, engine::DateTime now, Then<bool> then);

    /// The board of `period` as RankContestants ranks it, from standings kept up to date by every score and Kivet
    /// and held in memory in board order: a read looks up the asking player's place, and never visits the players
    /// who have nothing on the board. A write is on every board read after it returned; on PostgreSQL the writes
    /// of other server processes are on the boards this process answers within a second.
    Leaderboard Board(std::string_view period, std::string_view askingName, std::size_t rows);
    /// The same board with its first rows shared with the other reads until a write changes them.
    BoardRead SharedBoard(std::string_view period, std::string_view askingName, std::size_t rows);

    /// Every contestant with its totals for `period`, read in full: the reference the standings are checked
    /// against, not a way to serve boards.
    std::vector<ContestantTotals> Contestants(std::string_view period);

private:
    /// Whether the month was seeded now.
    static bool SeedMonth(Connection& db, const std::string& month);
    void EnsureMonth(const std::string& month);
    void RebuildStandings();
    /// Hands the standings of `userId` in `month` and overall, as committed now, to the boards held in memory.
    void RefreshStandings(std::int64_t userId, std::string_view month);

    std::unique_ptr<BoardCache> boards_;

    std::unique_ptr<StoreDatabase> db_;
    std::unique_ptr<KivetValues> ownValues_;
    const KivetValues* values_;
    std::mutex seededMutex_;
    std::set<std::string> seeded_;
};

}  // namespace vexor::server
