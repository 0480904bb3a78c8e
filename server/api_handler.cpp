#include "server/api_handler.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/services/id_token.h"
#include "server/board_cache.h"
#include "server/field_rules.h"
#include "server/leaderboard.h"
#include "server/secret_tokens.h"

namespace vexor::server {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kMaxCredentialLength = 256;

ApiAnswer Refuse(int status, std::string reason) {
    ApiAnswer answer;
    answer.status = status;
    answer.body = std::move(reason);
    return answer;
}

constexpr const char* kJsonType = "application/json";

std::string Text(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ApiAnswer JsonAnswer(const Json& body) {
    ApiAnswer answer;
    answer.body = Text(body);
    answer.contentType = kJsonType;
    return answer;
}

ApiAnswer Message(std::string message, Json data = Json::object()) {
    return JsonAnswer(Json{{"message", std::move(message)}, {"data", std::move(data)}});
}

std::optional<std::string_view> Field(const FormFields& fields, std::string_view name) {
    const auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return std::string_view(it->second);
}

/// A field that is absent or empty counts as not given.
std::optional<std::string_view> GivenField(const FormFields& fields, std::string_view name) {
    auto value = Field(fields, name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

/// The optional `app_version`: nothing when absent, a refusal when malformed.
struct AppVersion {
    std::optional<std::int64_t> value;
    bool valid = true;
};

AppVersion ReadAppVersion(const FormFields& fields) {
    const auto text = GivenField(fields, "app_version");
    if (!text) return {};
    const auto value = ParseWholeNumber(*text, 0, kMaxInt);
    return {value, value.has_value()};
}

bool IsCredential(std::optional<std::string_view> value) {
    return value && !value->empty() && value->size() <= kMaxCredentialLength;
}

Json UserData(const UserRecord& user, const SessionKeys& keys) {
    return Json{{"id", user.id},
                {"app_version", user.appVersion},
                {"user_email", user.email},
                {"user_name", user.userName},
                {"user_key", keys.userKey},
                {"access_token", keys.accessToken},
                {"is_contestant", user.IsContestant()}};
}

Json BoardRow(const LeaderboardData& row) {
    return Json{{"user_name", row.user_name},     {"game_score", row.game_score}, {"kivets_score", row.kivets_score},
                {"total_score", row.total_score}, {"ranks", row.ranks},           {"status", row.status}};
}

const char kBadUserName[] = "user_name must be 1 to 64 characters of text";
const char kBadAppVersion[] = "app_version must be a whole number";

}  // namespace

ApiAnswer ApiHandler::Handle(const FormFields& fields) const {
    const auto cid = Field(fields, "cid");
    if (!cid) return Refuse(400, "cid is missing");
    ApiAnswer answer;
    if (*cid == "10001") {
        answer = Field(fields, "user_gids") ? EnterCompetition(fields) : RegisterUserName(fields);
    } else if (*cid == "10002") {
        answer = LogIn(fields);
    } else if (*cid == "20001") {
        answer = RegisterKivet(fields);
    } else if (*cid == "20002") {
        answer = RecordScore(fields);
    } else if (*cid == "20003") {
        answer = SaveProgress(fields);
    } else if (*cid == "30003" || *cid == "30004") {
        answer = ReadBoard(fields, *cid == "30003");
    } else {
        return Refuse(400, "unknown cid");
    }
    answer.cid = std::string(*cid);
    return answer;
}

ApiAnswer ApiHandler::RegisterUserName(const FormFields& fields) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return Refuse(400, kBadAppVersion);
    const auto user = store_.RegisterUserName(*name, version.value.value_or(0), clock_.LocalNow());
    if (!user) return Refuse(422, "this user name is taken");
    return Message("user name registered", UserData(*user, {}));
}

ApiAnswer ApiHandler::EnterCompetition(const FormFields& fields) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const auto accountId = Field(fields, "user_gids");
    if (!accountId || !IsValidAccountId(*accountId)) return Refuse(400, "user_gids must be an account id");
    const auto token = Field(fields, "user_token");
    if (!token || token->empty()) return Refuse(400, "user_token is missing");
    const engine::DateTime now = clock_.LocalNow();
    const auto born = Field(fields, "user_born");
    if (!born || !ParseBirthDate(*born, now.Date()))
        return Refuse(400, "user_born must be a date as yyyy-MM-dd, not in the future");
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return Refuse(400, kBadAppVersion);

    const auto claims = engine::VerifyIdToken(*token, settings_.idTokenSecret, clock_.UnixSeconds());
    if (!claims) return Refuse(422, "the ID token is not valid");
    if (claims->accountId != *accountId) return Refuse(422, "the ID token belongs to another account");

    const EntryResult entry =
        store_.EnterCompetition(*name, *accountId, claims->email, *born, version.value.value_or(0), now);
    switch (entry.outcome) {
        case EntryOutcome::Entered:
            return Message("competition entry registered", UserData(entry.user, entry.keys));
        case EntryOutcome::UnknownName:
            return Refuse(422, "unknown user name");
        case EntryOutcome::NameHeldByOtherAccount:
            return Refuse(422, "this user name is entered by another account");
        case EntryOutcome::AccountHoldsOtherName:
            return Refuse(422, "this account is entered with another user name");
    }
    return Refuse(422, "competition entry refused");
}

ApiAnswer ApiHandler::LogIn(const FormFields& fields) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const auto accountId = GivenField(fields, "user_gids");
    if (accountId && !IsValidAccountId(*accountId)) return Refuse(400, "user_gids must be an account id");
    const auto token = GivenField(fields, "user_token");
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return Refuse(400, kBadAppVersion);

    auto user = store_.FindUser(*name);
    if (!user) return Refuse(404, "unknown user name");
    // A contestant's name carries competition scores: only its account may log in with it.
    if (user->IsContestant()) {
        if (!accountId || *accountId != user->accountId)
            return Refuse(403, "this user name is entered in the competition: log in with its account");
        if (!token) return Refuse(403, "user_token is missing");
        const auto claims = engine::VerifyIdToken(*token, settings_.idTokenSecret, clock_.UnixSeconds());
        if (!claims || claims->accountId != user->accountId) return Refuse(403, "the ID token is not valid");
    }
    const SessionKeys keys = store_.OpenSession(user->id, user->IsContestant(), version.value, clock_.LocalNow());
    if (version.value) user->appVersion = *version.value;
    return Message("logged in", UserData(*user, keys));
}

ApiAnswer ApiHandler::RegisterKivet(const FormFields& fields) const {
    const auto key = Field(fields, "user_key");
    if (!key || key->empty()) return Refuse(400, "user_key is missing");
    const auto cid = Field(fields, "user_kivet");
    if (!cid || !IsValidCharacterId(*cid)) return Refuse(400, "user_kivet must be a character id");
    const auto user = IsCredential(key) ? store_.UserOfKey(*key) : std::nullopt;
    if (!user) return Refuse(403, "user_key is not valid");
    if (const auto name = GivenField(fields, "user_name"); name && *name != user->userName)
        return Refuse(403, "user_key belongs to another user name");
    if (!kivets_.IsKivet(*cid)) return Refuse(400, "user_kivet is not a Kivet");

    const bool fresh = store_.AddKivet(user->id, *cid, clock_.LocalNow());
    return Message(fresh ? "Kivet registered" : "Kivet already registered",
                   Json{{"user_kivet", *cid}, {"kivets_score", kivets_.ValueOf(*cid)}});
}

ApiAnswer ApiHandler::RecordScore(const FormFields& fields) const {
    const auto accountId = Field(fields, "user_gids");
    if (!accountId || !IsValidAccountId(*accountId)) return Refuse(400, "user_gids must be an account id");
    const auto token = Field(fields, "user_token");
    if (!token || token->empty()) return Refuse(400, "user_token is missing");
    const auto gameText = Field(fields, "game_id");
    const auto gameId = gameText ? ParseWholeNumber(*gameText, 1, 19) : std::nullopt;
    if (!gameId || !IsKnownGameId(*gameId)) return Refuse(400, "game_id must be a known game id");
    const auto scoreText = Field(fields, "user_score");
    const auto score = scoreText ? ParseWholeNumber(*scoreText, 0, kMaxInt) : std::nullopt;
    if (!score) return Refuse(400, "user_score must be a whole number from 0 to 2147483647");
    if (!ReadAppVersion(fields).valid) return Refuse(400, kBadAppVersion);

    const auto user = IsCredential(token) ? store_.UserOfAccessToken(*token) : std::nullopt;
    if (!user || user->accountId != *accountId) return Refuse(403, "user_token does not match user_gids");
    const engine::DateTime now = clock_.LocalNow();
    if (settings_.nightClosing.Contains(now)) return Refuse(404, "the competition is closed for the night");

    store_.AddScore(user->id, *gameId, *score, now);
    return Message("score recorded", Json{{"game_id", *gameId}, {"user_score", *score}});
}

ApiAnswer ApiHandler::SaveProgress(const FormFields& fields) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const auto summary = Field(fields, "level_id");
    if (!summary || !IsCleanText(*summary, kMaxSummaryCharacters))
        return Refuse(400, "level_id must be 1 to 8192 characters of text");
    const auto key = Field(fields, "api_key");
    if (!key) return Refuse(400, "api_key is missing");
    if (!SecretsEqual(*key, settings_.apiKey)) return Refuse(403, "api_key is not valid");
    if (!store_.SaveProgress(*name, *summary, clock_.LocalNow())) return Refuse(404, "unknown user name");
    return Message("progress saved");
}

ApiAnswer ApiHandler::ReadBoard(const FormFields& fields, bool monthly) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const std::string period = monthly ? MonthPeriod(clock_.LocalNow()) : std::string(kOverallPeriod);
    const BoardRead board = store_.SharedBoard(period, *name, kLeaderboardRows);
    // The rows are the same for every reader until a write changes them: their text is made once. The answer is
    // the text Message would make of the same parts.
    const std::string& rows = board.top->Rendered([](const std::vector<LeaderboardData>& top) {
        Json list = Json::array();
        for (const LeaderboardData& row : top)
            list.push_back(BoardRow(row));
        return Text(list);
    });
    const Json message = monthly ? "monthly leaderboard " + period : "overall leaderboard";
    ApiAnswer answer;
    answer.body = R"({"message":)" + Text(message) + R"(,"data":{"leaderboard":)" + rows + R"(,"user_rank":)" +
                  Text(BoardRow(board.user_rank)) + "}}";
    answer.contentType = kJsonType;
    return answer;
}

}  // namespace vexor::server
