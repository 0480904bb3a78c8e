/*
 * Reads a leaderboard answer into rows and the asking player's own entry, which have the same
 * fields and share ReadEntry. Errors gather in the one JsonFields object, and a single bad field
 * makes the whole answer fail, including rows already read.
 */
#include "game/online/leaderboard_response.h"

#include "game/online/json_fields.h"

namespace vexor {
namespace {

void ReadEntry(JsonFields& fields, const nlohmann::json& entry, const std::string& path, LeaderboardData& out) {
    fields.Read(entry, path, "user_name", out.user_name);
    fields.Read(entry, path, "game_score", out.game_score);
    fields.Read(entry, path, "kivets_score", out.kivets_score);
    fields.Read(entry, path, "total_score", out.total_score);
    fields.Read(entry, path, "ranks", out.ranks);
    fields.Read(entry, path, "status", out.status);
}

}  // namespace

ParseResult<LeaderboardResponse> LeaderboardResponse::Parse(std::string_view body) {
    JsonFields fields(JsonFields::Types::Loose);
    LeaderboardResponse response;
    if (const auto object = fields.ParseObject(body)) {
        fields.Read(*object, "", "message", response.message);
        if (const auto* data = fields.Object(*object, "", "data", /*required=*/true)) {
            if (const auto* rows = fields.Array(*data, "data", "leaderboard")) {
                // The ok() test ends the loop at the first bad row, since later reads would do
                // nothing but append entries of defaults.
                for (std::size_t i = 0; i < rows->size() && fields.ok(); ++i) {
                    // The index goes into the path, so a bad rank in the third row is reported as
                    // "data.leaderboard[2].ranks".
                    const std::string path = "data.leaderboard[" + std::to_string(i) + "]";
                    const auto& row = (*rows)[i];
                    if (!row.is_object()) {
                        fields.Fail(path + " is not an object");
                        break;
                    }
                    ReadEntry(fields, row, path, response.data.leaderboard.emplace_back());
                }
            }
            // Optional: without it `ranks` stays 0, which stands for no rank.
            if (const auto* own = fields.Object(*data, "data", "user_rank", /*required=*/false))
                ReadEntry(fields, *own, "data.user_rank", response.data.user_rank);
        }
    }
    if (!fields.ok()) return ParseResult<LeaderboardResponse>::Fail("unexpected server answer: " + fields.error());
    return ParseResult<LeaderboardResponse>::Ok(std::move(response));
}

}  // namespace vexor
