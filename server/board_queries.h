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

/// The first ?2 rows of period ?1 in board order.
inline constexpr const char* kTop =
    "SELECT u.user_name, s.game_score, s.kivets_score, s.total FROM standings s JOIN users u ON u.id = s.user_id "
    "WHERE s.period = ?1 ORDER BY s.total DESC, s.game_score DESC, s.user_id LIMIT ?2";
/// The row of the user named ?2 in period ?1.
inline constexpr const char* kOwnRow =
    "SELECT s.user_id, s.game_score, s.kivets_score, s.total FROM users u JOIN standings s "
    "ON s.period = ?1 AND s.user_id = u.id WHERE u.user_name = ?2";
/// How many rows of period ?1 come before a row with total ?2, game score ?3 and user id ?4.
inline constexpr const char* kAhead =
    "SELECT (SELECT COUNT(*) FROM standings WHERE period = ?1 AND total > ?2) + "
    "(SELECT COUNT(*) FROM standings WHERE period = ?1 AND total = ?2 AND game_score > ?3) + "
    "(SELECT COUNT(*) FROM standings WHERE period = ?1 AND total = ?2 AND game_score = ?3 AND user_id < ?4)";

}  // namespace vexor::server::board_sql
