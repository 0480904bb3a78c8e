#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/leaderboard.h"

namespace vexor::server {

/// One row of the standings of a period, with the name of its user.
struct StandingRow {
    std::int64_t userId = 0;
    std::int64_t gameScore = 0;
    std::int64_t kivetsScore = 0;
    std::int64_t total = 0;
    std::string userName;
};

/// The first rows of a board, shared by every read until a write changes one of them. `Rendered` keeps one text
/// made of them (the answer's part that every reader sends alike), made once by the first reader that asks.
class BoardTop {
public:
    explicit BoardTop(std::vector<LeaderboardData> rows) : rows_(std::move(rows)) {}

    const std::vector<LeaderboardData>& Rows() const { return rows_; }

    const std::string& Rendered(const std::function<std::string(const std::vector<LeaderboardData>&)>& render) const {
        std::call_once(renderedOnce_, [&] { rendered_ = render(rows_); });
        return rendered_;
    }

private:
    std::vector<LeaderboardData> rows_;
    mutable std::once_flag renderedOnce_;
    mutable std::string rendered_;
};

/// A board as a read answers it: the shared first rows and the asking player's row.
struct BoardRead {
    std::shared_ptr<const BoardTop> top;
    LeaderboardData user_rank;
};

/// The standings of each board period held in memory in board order, so that a read costs a lookup of the asking
/// name instead of a count over the index. Loaded from the database at the first read of a period; every write
/// that changes a standing hands over the row as it read it back after its commit, before the write is answered,
/// so a read never shows a board older than a write this process acknowledged. Rows read back concurrently are
/// ordered by tickets taken after each commit: a row read under an older ticket never replaces a newer one.
/// With `maxAge` above zero a period is loaded again once its copy is older than that, which brings in the
/// writes of other processes sharing the database: one reader loads it outside the lock while the others are
/// answered from the old copy, which keeps following this process's writes; the rows handed over meanwhile are
/// applied to the new copy before it takes the old one's place. Safe to use from any number of threads.
class BoardCache {
public:
    using Loader = std::function<std::vector<StandingRow>(std::string_view period)>;

    explicit BoardCache(std::chrono::milliseconds maxAge = std::chrono::milliseconds::zero()) : maxAge_(maxAge) {}

    /// The first `rows` of `period` and the row of `askingName`, loading the period with `load` when it is not
    /// held (or too old).
    BoardRead Read(std::string_view period, std::string_view askingName, std::size_t rows, const Loader& load);

    /// Whether `period` is held, so that a write knows whether to read its rows back.
    bool Holds(std::string_view period) const;
    /// A ticket for rows about to be read back, taken after the write that changed them was committed.
    std::uint64_t Ticket() { return ++tickets_; }
    /// The standing of `userId` in `period` as read under `ticket` (nothing: it has no row).
    void Update(std::string_view period, std::uint64_t ticket, std::int64_t userId,
                const std::optional<StandingRow>& row);
    /// Forgets `period`, to be loaded again at its next read (after a write changed many of its rows).
    void Drop(std::string_view period);

private:
    /// A place in board order: the higher total first, then the higher game score, then the lower user id.
    struct Place {
        std::int64_t total = 0;
        std::int64_t gameScore = 0;
        std::int64_t userId = 0;
        std::int64_t kivetsScore = 0;
    };
    struct Holder {
        std::string userName;
        Place place;
        std::uint64_t ticket = 0;
    };
    /// A row handed over while the period is loaded again.
    struct Handed {
        std::uint64_t ticket = 0;
        std::int64_t userId = 0;
        std::optional<StandingRow> row;
    };
    struct Period {
        std::vector<Place> order;
        std::unordered_map<std::int64_t, Holder> holders;
        std::unordered_map<std::string, std::int64_t> byName;
        std::uint64_t loadedTicket = 0;
        std::chrono::steady_clock::time_point loadedAt;
        std::mutex topMutex;
        std::shared_ptr<const BoardTop> top;
        std::size_t topRows = 0;
        /// Claimed by the one reader that loads this copy again; the rows handed over until it is replaced.
        std::atomic<bool> reloading{false};
        std::vector<Handed> handed;
    };

    static bool Before(const Place& a, const Place& b);
    /// A copy of `rows` under `ticket`, as loaded from `loadedAt` on.
    static std::unique_ptr<Period> Build(std::vector<StandingRow> rows, std::uint64_t ticket,
                                         std::chrono::steady_clock::time_point loadedAt);
    /// Applies the row of `userId` read back under `ticket`.
    static void Apply(Period& board, std::uint64_t ticket, std::int64_t userId, const std::optional<StandingRow>& row);
    /// Loads `period` again in place of the copy loaded under `staleTicket`, without holding the lock meanwhile;
    /// false when that copy is gone by then (nothing replaced).
    bool Reload(std::string_view period, std::uint64_t staleTicket, const Loader& load);
    static LeaderboardData RowAt(const Period& board, std::size_t index);
    bool Fresh(const Period& board) const;
    Period& Load(std::string_view period, const Loader& load);
    std::shared_ptr<const BoardTop> TopOf(Period& board, std::size_t rows);
    BoardRead Answer(Period& board, std::string_view askingName, std::size_t rows);

    const std::chrono::milliseconds maxAge_;
    std::atomic<std::uint64_t> tickets_{0};
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::unique_ptr<Period>, std::less<>> periods_;
};

}  // namespace vexor::server
