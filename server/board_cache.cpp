#include "server/board_cache.h"

#include <algorithm>

namespace vexor::server {

bool BoardCache::Before(const Place& a, const Place& b) {
    if (a.total != b.total) return a.total > b.total;
    if (a.gameScore != b.gameScore) return a.gameScore > b.gameScore;
    return a.userId < b.userId;
}

LeaderboardData BoardCache::RowAt(const Period& board, std::size_t index) {
    const Place& place = board.order[index];
    LeaderboardData row;
    row.user_name = board.holders.at(place.userId).userName;
    row.game_score = place.gameScore;
    row.kivets_score = place.kivetsScore;
    row.total_score = place.total;
    row.ranks = static_cast<std::int64_t>(index + 1);
    row.status = "ranked";
    return row;
}

bool BoardCache::Fresh(const Period& board) const {
    return maxAge_ <= std::chrono::milliseconds::zero() || std::chrono::steady_clock::now() - board.loadedAt < maxAge_;
}

std::unique_ptr<BoardCache::Period> BoardCache::Build(std::vector<StandingRow> rows, std::uint64_t ticket,
                                                     std::chrono::steady_clock::time_point loadedAt) {
    auto board = std::make_unique<Period>();
    board->loadedTicket = ticket;
    board->loadedAt = loadedAt;
    board->order.reserve(rows.size());
    board->holders.reserve(rows.size());
    board->byName.reserve(rows.size());
    for (StandingRow& row : rows) {
        const Place place{row.total, row.gameScore, row.userId, row.kivetsScore};
        board->order.push_back(place);
        board->byName.emplace(row.userName, row.userId);
        board->holders[row.userId] = Holder{std::move(row.userName), place, ticket};
    }
    std::sort(board->order.begin(), board->order.end(), Before);
    return board;
}

BoardCache::Period& BoardCache::Load(std::string_view period, const Loader& load) {
    // Under the exclusive lock: rows read back meanwhile wait, and those read before this load began (whose
    // commits it sees) are refused by their older tickets.
    const std::uint64_t ticket = Ticket();
    const auto loadedAt = std::chrono::steady_clock::now();
    // Loaded before it is held: a load that fails leaves nothing behind, and the next read loads it again.
    auto board = Build(load(period), ticket, loadedAt);
    auto& slot = periods_[std::string(period)];
    slot = std::move(board);
    return *slot;
}

bool BoardCache::Reload(std::string_view period, std::uint64_t staleTicket, const Loader& load) {
    // Whether the copy loaded under `staleTicket` is still the one held.
    const auto held = [&]() -> Period* {
        const auto it = periods_.find(period);
        return it != periods_.end() && it->second->loadedTicket == staleTicket ? it->second.get() : nullptr;
    };
    std::uint64_t ticket = 0;
    {
        std::unique_lock lock(mutex_);
        Period* stale = held();
        if (!stale) return false;
        // The rows handed over so far were committed before this load begins, which sees them.
        ticket = Ticket();
        stale->handed.clear();
    }
    const auto loadedAt = std::chrono::steady_clock::now();
    std::unique_ptr<Period> fresh;
    try {
        fresh = Build(load(period), ticket, loadedAt);
    } catch (...) {
        std::unique_lock lock(mutex_);
        if (Period* stale = held()) {
            stale->handed.clear();
            stale->reloading = false;
        }
        throw;
    }
    std::unique_lock lock(mutex_);
    // Dropped meanwhile (many of its rows changed): its next read loads it afresh.
    Period* stale = held();
    if (!stale) return false;
    for (const Handed& row : stale->handed)
        Apply(*fresh, row.ticket, row.userId, row.row);
    periods_.find(period)->second = std::move(fresh);
    return true;
}

std::shared_ptr<const BoardTop> BoardCache::TopOf(Period& board, std::size_t rows) {
    const auto build = [&] {
        std::vector<LeaderboardData> top;
        const std::size_t count = std::min(rows, board.order.size());
        top.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            top.push_back(RowAt(board, i));
        return std::make_shared<const BoardTop>(std::move(top));
    };
    std::lock_guard lock(board.topMutex);
    if (board.top && board.topRows == rows) return board.top;
    auto top = build();
    // The usual length is kept for the readers after this one; another length is made for this read alone.
    if (!board.top) {
        board.top = top;
        board.topRows = rows;
    }
    return top;
}

BoardRead BoardCache::Answer(Period& board, std::string_view askingName, std::size_t rows) {
    BoardRead read;
    read.top = TopOf(board, rows);
    read.user_rank.user_name = std::string(askingName);
    read.user_rank.status = "unranked";
    if (const auto named = board.byName.find(std::string(askingName)); named != board.byName.end()) {
        const Place& place = board.holders.at(named->second).place;
        const auto at = std::lower_bound(board.order.begin(), board.order.end(), place, Before);
        read.user_rank = RowAt(board, static_cast<std::size_t>(at - board.order.begin()));
    }
    return read;
}

BoardRead BoardCache::Read(std::string_view period, std::string_view askingName, std::size_t rows,
                           const Loader& load) {
    std::uint64_t staleTicket = 0;
    {
        std::shared_lock lock(mutex_);
        const auto it = periods_.find(period);
        if (it != periods_.end()) {
            Period& board = *it->second;
            if (Fresh(board)) return Answer(board, askingName, rows);
            // Too old: one reader loads it again, the others are answered from this copy meanwhile.
            if (board.reloading.exchange(true)) return Answer(board, askingName, rows);
            staleTicket = board.loadedTicket;
        }
    }
    if (staleTicket != 0 && Reload(period, staleTicket, load)) {
        // Answered from what was just loaded even when the load took longer than a copy may be kept.
        std::shared_lock lock(mutex_);
        if (const auto it = periods_.find(period); it != periods_.end()) return Answer(*it->second, askingName, rows);
    }
    std::unique_lock lock(mutex_);
    const auto it = periods_.find(period);
    // Answered from what was just loaded even when the load took longer than a copy may be kept.
    return Answer(it != periods_.end() && Fresh(*it->second) ? *it->second : Load(period, load), askingName, rows);
}

bool BoardCache::Holds(std::string_view period) const {
    std::shared_lock lock(mutex_);
    return periods_.find(period) != periods_.end();
}

void BoardCache::Update(std::string_view period, std::uint64_t ticket, std::int64_t userId,
                        const std::optional<StandingRow>& row) {
    std::unique_lock lock(mutex_);
    const auto it = periods_.find(period);
    if (it == periods_.end()) return;
    Period& board = *it->second;
    if (board.reloading) board.handed.push_back(Handed{ticket, userId, row});
    Apply(board, ticket, userId, row);
}

void BoardCache::Apply(Period& board, std::uint64_t ticket, std::int64_t userId,
                       const std::optional<StandingRow>& row) {
    // A load that began after this ticket was taken saw the row as it is now, or newer.
    if (ticket <= board.loadedTicket) return;
    auto& order = board.order;
    const auto held = board.holders.find(userId);
    std::size_t changedFrom = order.size();
    if (held != board.holders.end()) {
        if (ticket <= held->second.ticket) return;
        const auto at = std::lower_bound(order.begin(), order.end(), held->second.place, Before);
        changedFrom = static_cast<std::size_t>(at - order.begin());
        if (!row) {
            order.erase(at);
            board.byName.erase(held->second.userName);
            board.holders.erase(held);
            if (changedFrom < board.topRows) board.top.reset();
            return;
        }
        const Place place{row->total, row->gameScore, userId, row->kivetsScore};
        held->second.place = place;
        held->second.ticket = ticket;
        // The row moves between its old and its new place; the rows in between shift by one.
        if (Before(place, *at)) {
            const auto to = std::lower_bound(order.begin(), at, place, Before);
            std::rotate(to, at, at + 1);
            *to = place;
            changedFrom = static_cast<std::size_t>(to - order.begin());
        } else {
            const auto to = std::lower_bound(at + 1, order.end(), place, Before);
            std::rotate(at, at + 1, to);
            *(to - 1) = place;
        }
    } else {
        if (!row) return;
        const Place place{row->total, row->gameScore, userId, row->kivetsScore};
        const auto to = std::lower_bound(order.begin(), order.end(), place, Before);
        changedFrom = static_cast<std::size_t>(to - order.begin());
        order.insert(to, place);
        board.byName[row->userName] = userId;
        board.holders[userId] = Holder{row->userName, place, ticket};
    }
    if (changedFrom < board.topRows) board.top.reset();
}

void BoardCache::Drop(std::string_view period) {
    std::unique_lock lock(mutex_);
    if (const auto it = periods_.find(period); it != periods_.end()) periods_.erase(it);
}

}  // namespace vexor::server
