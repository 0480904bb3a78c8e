#pragma once

namespace vexor::server::board_sql {

/// The standings of each board period: one row per contestant who has something on it, kept up to date by every
/// score and Kivet, so a board read walks an index instead of the users.
inline constexpr const char* kSchema = R"sql(
CREATE TABLE standings (
    period TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    game_score INTEGER NOT NULL,
    has_scores INTEGER NOT NULL,
    kivet_count INTEGER NOT NULL,
    kivets_score INTEGER NOT NULL,
    total INTEGER NOT NULL,
    PRIMARY KEY (period, user_id)
) WITHOUT ROWID;
CREATE INDEX standings_by_rank ON standings(period, total DESC, game_score DESC, user_id);
CREATE TABLE seeded_periods (period TEXT PRIMARY KEY) WITHOUT ROWID;
)sql";

/// The same tables on PostgreSQL.
inline constexpr const char* kPostgresSchema = R"sql(
CREATE TABLE standings (
    period TEXT NOT NULL,
    user_id BIGINT NOT NULL REFERENCES users(id),
    game_score BIGINT NOT NULL,
    has_scores BIGINT NOT NULL,
    kivet_count BIGINT NOT NULL,
    kivets_score BIGINT NOT NULL,
    total BIGINT NOT NULL,
    PRIMARY KEY (period, user_id)
);
CREATE INDEX standings_by_rank ON standings(period, total DESC, game_score DESC, user_id);
CREATE TABLE seeded_periods (period TEXT PRIMARY KEY);
)sql";

/// The boards are held in memory in board order, so nothing reads the standings by rank: the index that kept
/// them so only cost every write.
inline constexpr const char* kNoRankIndex = "DROP INDEX standings_by_rank;";

/// Every row of period ?1 with its user's name, in no order.
inline constexpr const char* kPeriodRows =
    "SELECT s.user_id, s.game_score, s.kivets_score, s.total, u.user_name FROM standings s "
    "JOIN users u ON u.id = s.user_id WHERE s.period = ?1";
/// The rows of user ?1 in period ?2 and overall.
inline constexpr const char* kUserRows =
    "SELECT s.period, s.game_score, s.kivets_score, s.total, u.user_name FROM standings s "
    "JOIN users u ON u.id = s.user_id WHERE s.user_id = ?1 AND s.period IN (?2, 'all')";

}  // namespace vexor::server::board_sql
