/*
 * Turns the form fields of one request into one answer, picking the command by `cid`. A command
 * first checks its fields, then its credentials, and only then touches the store for a write.
 * Refusals and board reads are told at once on the caller's thread, while writes hand the callback
 * on to the store, which tells the outcome later. The blocking overload is a wrapper that waits
 * for the callback one. Views taken from the fields live only as long as the request, so whatever
 * a callback needs later is copied or moved into it.
 */
#include "server/api_handler.h"

#include <algorithm>
#include <future>
#include <iterator>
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

// Upper bound for scores and app versions: 2147483647 passes and 2147483648 is refused. The
// refusal text for `user_score` spells this number out, so the two change together.
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();
// Longest user key or access token that is looked up in the store. ID tokens are not measured
// against it.
constexpr std::size_t kMaxCredentialLength = 256;

// Leaves `contentType` at its plain-text default, which is how a refusal differs from a JSON
// success besides its status.
ApiAnswer Refuse(int status, std::string reason) {
    ApiAnswer answer;
    answer.status = status;
    answer.body = std::move(reason);
    return answer;
}

constexpr const char* kJsonType = "application/json";

// Compact text without line breaks. Bytes that are not valid UTF-8 become the replacement
// character; the default handler would throw instead, and a stored name could then fail a whole
// answer.
std::string Text(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The status stays at the default 200, so this serves successes only.
ApiAnswer JsonAnswer(const Json& body) {
    ApiAnswer answer;
    answer.body = Text(body);
    answer.contentType = kJsonType;
    return answer;
}

// `data` is written even when a command has nothing to return, as an empty object. The ordered
// JSON type keeps `message` ahead of `data`, an order ReadBoard repeats by hand.
ApiAnswer Message(std::string message, Json data = Json::object()) {
    return JsonAnswer(Json{{"message", std::move(message)}, {"data", std::move(data)}});
}

// Nothing when the field is absent, but an empty view when it was sent empty; callers that treat
// both alike use GivenField. The view points into `fields` and must not outlive it.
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
    // Empty both when the field was not given and when it was malformed; `valid` tells the two
    // apart.
    std::optional<std::int64_t> value;
    bool valid = true;
};

// "12" gives the value 12, an absent or empty field gives no value but is valid, and "abc" gives
// no value and is not valid. Callers check `valid` before they use the value.
AppVersion ReadAppVersion(const FormFields& fields) {
    const auto text = GivenField(fields, "app_version");
    if (!text) return {};
    const auto value = ParseWholeNumber(*text, 0, kMaxInt);
    return {value, value.has_value()};
}

// Cheap test made before a store lookup, so that an overlong key is refused just as an unknown one
// is.
bool IsCredential(std::optional<std::string_view> value) {
    return value && !value->empty() && value->size() <= kMaxCredentialLength;
}

// Registration passes default-made keys, since no session is opened there; entry and login pass
// the keys the store handed back.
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

// The callback holds `over` by reference, which works because this call does not return before the
// future is ready.
ApiAnswer ApiHandler::Handle(const FormFields& fields) const {
    std::promise<ApiAnswer> over;
    auto future = over.get_future();
    Handle(fields, [&over](std::exception_ptr failure, ApiAnswer answer) {
        // Stored in the promise so that `future.get()` throws it again on the waiting thread.
        if (failure) return over.set_exception(failure);
        over.set_value(std::move(answer));
    });
    return future.get();
}

void ApiHandler::Handle(const FormFields& fields, Answered answered) const {
    const auto cid = Field(fields, "cid");
    if (!cid) return answered(nullptr, Refuse(400, "cid is missing"));
    // Has to match the branches below: an id listed here without a branch of its own would fall
    // through to the board read and be answered with the overall board.
    static constexpr std::string_view kKnown[] = {"10001", "10002", "20001", "20002", "20003", "30003", "30004"};
    if (std::find(std::begin(kKnown), std::end(kKnown), *cid) == std::end(kKnown))
        return answered(nullptr, Refuse(400, "unknown cid"));
    // The id is copied out of the form because the answer may come after the fields are gone.
    // `answered` is moved from here on, so the branches below pass `tagged`.
    Answered tagged = [answered = std::move(answered), id = std::string(*cid)](std::exception_ptr failure,
                                                                                  ApiAnswer answer) {
        answer.cid = id;
        answered(failure, std::move(answer));
    };
    if (*cid == "10001") {
        // Presence decides, not content: an empty `user_gids` still goes to the competition entry
        // and its account check, and does not register a plain name.
        if (Field(fields, "user_gids")) return EnterCompetition(fields, std::move(tagged));
        return RegisterUserName(fields, std::move(tagged));
    }
    if (*cid == "10002") return LogIn(fields, std::move(tagged));
    if (*cid == "20001") return RegisterKivet(fields, std::move(tagged));
    if (*cid == "20002") return RecordScore(fields, std::move(tagged));
    if (*cid == "20003") return SaveProgress(fields, std::move(tagged));
    // Only 30003 and 30004 get this far. The board is read on this thread, and a failed read
    // throws out of Handle without telling `tagged`.
    tagged(nullptr, ReadBoard(fields, *cid == "30003"));
}

void ApiHandler::RegisterUserName(const FormFields& fields, Answered answered) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return answered(nullptr, Refuse(400, kBadUserName));
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return answered(nullptr, Refuse(400, kBadAppVersion));
    // A version that was not given is passed on as 0.
    store_.RegisterUserName(*name, version.value.value_or(0), clock_.LocalNow(),
                            [answered = std::move(answered)](std::exception_ptr failure,
                                                             std::optional<UserRecord> user) {
                                // Looked at first, because the user is meaningless when the write
                                // failed; without this a database failure would be reported as a
                                // taken name.
                                if (failure) return answered(failure, {});
                                if (!user) return answered(nullptr, Refuse(422, "this user name is taken"));
                                answered(nullptr, Message("user name registered", UserData(*user, {})));
                            });
}

void ApiHandler::EnterCompetition(const FormFields& fields, Answered answered) const {
    // Refers to `answered`, so it may be called only until `answered` is moved into the store's
    // callback below.
    const auto refuse = [&](int status, std::string reason) { answered(nullptr, Refuse(status, std::move(reason))); };
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return refuse(400, kBadUserName);
    const auto accountId = Field(fields, "user_gids");
    if (!accountId || !IsValidAccountId(*accountId)) return refuse(400, "user_gids must be an account id");
    const auto token = Field(fields, "user_token");
    if (!token || token->empty()) return refuse(400, "user_token is missing");
    // Read once, so that the birth date is judged against the same day the entry is stamped with.
    const engine::DateTime now = clock_.LocalNow();
    const auto born = Field(fields, "user_born");
    if (!born || !ParseBirthDate(*born, now.Date()))
        return refuse(400, "user_born must be a date as yyyy-MM-dd, not in the future");
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return refuse(400, kBadAppVersion);

    // Checked after the plain field checks, so a malformed request gets its 400 without any token
    // work.
    const auto claims = engine::VerifyIdToken(*token, settings_.idTokenSecret, clock_.UnixSeconds());
    if (!claims) return refuse(422, "the ID token is not valid");
    // A valid token proves only its own account, so it must be the account the form names. The
    // email stored below comes from the token too, not from the form.
    if (claims->accountId != *accountId) return refuse(422, "the ID token belongs to another account");

    store_.EnterCompetition(*name, *accountId, claims->email, *born, version.value.value_or(0), now,
                            [answered = std::move(answered)](std::exception_ptr failure, EntryResult entry) {
                                if (failure) return answered(failure, {});
                                answered(nullptr, EntryAnswer(entry));
                            });
}

// Only `Entered` gives a JSON body with keys; the other outcomes are 422 with differing reasons.
ApiAnswer ApiHandler::EntryAnswer(const EntryResult& entry) {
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
    // Reached only by a value outside the named outcomes. With no default case above, a compiler
    // that warns about unhandled enumerators can point out a new one.
    return Refuse(422, "competition entry refused");
}

void ApiHandler::LogIn(const FormFields& fields, Answered answered) const {
    const auto refuse = [&](int status, std::string reason) { answered(nullptr, Refuse(status, std::move(reason))); };
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return refuse(400, kBadUserName);
    // An empty account id or token counts as not given, so a client that sends both fields blank
    // can still log in a user who is not a contestant.
    const auto accountId = GivenField(fields, "user_gids");
    if (accountId && !IsValidAccountId(*accountId)) return refuse(400, "user_gids must be an account id");
    const auto token = GivenField(fields, "user_token");
    const AppVersion version = ReadAppVersion(fields);
    if (!version.valid) return refuse(400, kBadAppVersion);

    // Read on the calling thread before anything is queued, so a database failure here is thrown
    // and not told to `answered`.
    auto user = store_.FindUser(*name);
    if (!user) return refuse(404, "unknown user name");
    // A contestant's name carries competition scores: only its account may log in with it.
    if (user->IsContestant()) {
        // The account held in the store is the reference: the form must name it here, and the
        // token must prove the same one below.
        if (!accountId || *accountId != user->accountId)
            return refuse(403, "this user name is entered in the competition: log in with its account");
        if (!token) return refuse(403, "user_token is missing");
        const auto claims = engine::VerifyIdToken(*token, settings_.idTokenSecret, clock_.UnixSeconds());
        if (!claims || claims->accountId != user->accountId) return refuse(403, "the ID token is not valid");
    }
    // Taken out before the call because `user` is moved into the callback there, and the order in
    // which arguments are evaluated is not fixed.
    const std::int64_t userId = user->id;
    const bool contestant = user->IsContestant();
    // Makes the answer show the version just given. Without one the stored version is shown, and
    // the store is passed an empty optional, not 0.
    if (version.value) user->appVersion = *version.value;
    store_.OpenSession(userId, contestant, version.value, clock_.LocalNow(),
                       [answered = std::move(answered), user = std::move(*user)](std::exception_ptr failure,
                                                                                 SessionKeys keys) {
                           if (failure) return answered(failure, {});
                           answered(nullptr, Message("logged in", UserData(user, keys)));
                       });
}

void ApiHandler::RegisterKivet(const FormFields& fields, Answered answered) const {
    const auto refuse = [&](int status, std::string reason) { answered(nullptr, Refuse(status, std::move(reason))); };
    const auto key = Field(fields, "user_key");
    if (!key || key->empty()) return refuse(400, "user_key is missing");
    const auto cid = Field(fields, "user_kivet");
    if (!cid || !IsValidCharacterId(*cid)) return refuse(400, "user_kivet must be a character id");
    // A key of unfit length skips the lookup and ends in the same 403 as an unknown key.
    const auto user = IsCredential(key) ? store_.UserOfKey(*key) : std::nullopt;
    if (!user) return refuse(403, "user_key is not valid");
    // The name is optional here; the key alone identifies the user, and a name that is given must
    // agree with it.
    if (const auto name = GivenField(fields, "user_name"); name && *name != user->userName)
        return refuse(403, "user_key belongs to another user name");
    // Comes after the key check, so a well-formed id that is no Kivet is reported as such only to
    // a holder of a valid key.
    if (!kivets_.IsKivet(*cid)) return refuse(400, "user_kivet is not a Kivet");

    // A repeated scan is still a success with the same value; only the message differs, by
    // `fresh`. The id is copied for the callback because the view into the form may be gone by
    // then.
    store_.AddKivet(user->id, *cid, clock_.LocalNow(),
                    [answered = std::move(answered), cid = std::string(*cid),
                     value = kivets_.ValueOf(*cid)](std::exception_ptr failure, bool fresh) {
                        if (failure) return answered(failure, {});
                        answered(nullptr, Message(fresh ? "Kivet registered" : "Kivet already registered",
                                                  Json{{"user_kivet", cid}, {"kivets_score", value}}));
                    });
}

void ApiHandler::RecordScore(const FormFields& fields, Answered answered) const {
    const auto refuse = [&](int status, std::string reason) { answered(nullptr, Refuse(status, std::move(reason))); };
    const auto accountId = Field(fields, "user_gids");
    if (!accountId || !IsValidAccountId(*accountId)) return refuse(400, "user_gids must be an account id");
    const auto token = Field(fields, "user_token");
    if (!token || token->empty()) return refuse(400, "user_token is missing");
    const auto gameText = Field(fields, "game_id");
    // The range bounds the parse, and IsKnownGameId then decides which numbers within it count.
    const auto gameId = gameText ? ParseWholeNumber(*gameText, 1, 19) : std::nullopt;
    if (!gameId || !IsKnownGameId(*gameId)) return refuse(400, "game_id must be a known game id");
    const auto scoreText = Field(fields, "user_score");
    const auto score = scoreText ? ParseWholeNumber(*scoreText, 0, kMaxInt) : std::nullopt;
    if (!score) return refuse(400, "user_score must be a whole number from 0 to 2147483647");
    // Only checked for form; the version is not stored with the score.
    if (!ReadAppVersion(fields).valid) return refuse(400, kBadAppVersion);

    // `user_token` is the access token of a session here, looked up in the store, unlike the ID
    // token that entry and login verify.
    const auto user = IsCredential(token) ? store_.UserOfAccessToken(*token) : std::nullopt;
    if (!user || user->accountId != *accountId) return refuse(403, "user_token does not match user_gids");
    const engine::DateTime now = clock_.LocalNow();
    // Follows the credential check, so a wrong token gets 403 at night as well. The same `now`
    // stamps the score, so one that passes this test cannot carry a time within the closing.
    if (settings_.nightClosing.Contains(now)) return refuse(404, "the competition is closed for the night");

    store_.AddScore(user->id, *gameId, *score, now,
                    [answered = std::move(answered), gameId = *gameId, score = *score](std::exception_ptr failure) {
                        if (failure) return answered(failure, {});
                        answered(nullptr, Message("score recorded", Json{{"game_id", gameId}, {"user_score", score}}));
                    });
}

void ApiHandler::SaveProgress(const FormFields& fields, Answered answered) const {
    const auto refuse = [&](int status, std::string reason) { answered(nullptr, Refuse(status, std::move(reason))); };
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return refuse(400, kBadUserName);
    const auto summary = Field(fields, "level_id");
    if (!summary || !IsCleanText(*summary, kMaxSummaryCharacters))
        return refuse(400, "level_id must be 1 to 8192 characters of text");
    const auto key = Field(fields, "api_key");
    if (!key) return refuse(400, "api_key is missing");
    // Compared with the single key from the settings; a missing key is 400 and a wrong one 403.
    if (!SecretsEqual(*key, settings_.apiKey)) return refuse(403, "api_key is not valid");
    store_.SaveProgress(*name, *summary, clock_.LocalNow(),
                        [answered = std::move(answered)](std::exception_ptr failure, bool saved) {
                            if (failure) return answered(failure, {});
                            // The write itself finds out whether the name exists, so no lookup is
                            // made beforehand.
                            if (!saved) return answered(nullptr, Refuse(404, "unknown user name"));
                            answered(nullptr, Message("progress saved"));
                        });
}

ApiAnswer ApiHandler::ReadBoard(const FormFields& fields, bool monthly) const {
    const auto name = Field(fields, "user_name");
    if (!name || !IsValidUserName(*name)) return Refuse(400, kBadUserName);
    const std::string period = monthly ? MonthPeriod(clock_.LocalNow()) : std::string(kOverallPeriod);
    const BoardRead board = store_.SharedBoard(period, *name, kLeaderboardRows);
    // The rows are the same for every reader until a write changes them: their text is made once. The answer is
    // the text Message would make of the same parts.
    const std::string& rows = board.top->Rendered([](const std::vector<LeaderboardData>& top) {
        // Made as an array explicitly: a default Json is null, and an empty board would then read
        // `null` instead of `[]`.
        Json list = Json::array();
        for (const LeaderboardData& row : top)
            list.push_back(BoardRow(row));
        return Text(list);
    });
    // Held as JSON so that Text adds the quotes and any escapes.
    const Json message = monthly ? "monthly leaderboard " + period : "overall leaderboard";
    ApiAnswer answer;
    // Joined as text because `rows` is already JSON; put into a Json as a string it would come out
    // quoted. An empty overall board starts `{"message":"overall
    // leaderboard","data":{"leaderboard":[],"user_rank":`. A change to the shape Message gives has
    // to be made here too.
    answer.body = R"({"message":)" + Text(message) + R"(,"data":{"leaderboard":)" + rows + R"(,"user_rank":)" +
                  Text(BoardRow(board.user_rank)) + "}}";
    answer.contentType = kJsonType;
    return answer;
}

}  // namespace vexor::server
