/*
 * Builds the form fields of the server's commands, reads the version file's text and sends the
 * requests over HTTP. A caller makes a form with one of the free functions, or with
 * ServerApi::ProgressSummary when the key from the settings is needed, and hands it to Post, which
 * derives a request label from the form and adds the URL and settings. The builders hold no state
 * and send nothing; ServerApi keeps the validated settings and a reference to the client.
 */
#include "game/online/server_api.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace vexor {
namespace {

// The enumerator's number is what goes over the wire, so Login becomes "10002"; renumbering the
// enum changes the protocol.
std::string Cid(ServerCommand command) {
    return std::to_string(static_cast<int>(command));
}

}  // namespace

engine::FormFields RegisterUserNameForm(std::string_view userName, int appVersion) {
    return {{"cid", Cid(ServerCommand::RegisterUser)},
            {"user_name", std::string(userName)},
            {"app_version", std::to_string(appVersion)}};
}

// Shares command 10001 with the plain name registration; the extra fields, "is_contestan" among
// them, are what set the two forms apart.
engine::FormFields RegisterCompetitionForm(std::string_view userGids, std::string_view userName,
                                           std::string_view userToken, engine::DateTime userBorn, int appVersion) {
    return {{"cid", Cid(ServerCommand::RegisterUser)},
            {"user_gids", std::string(userGids)},
            {"user_name", std::string(userName)},
            {"user_token", std::string(userToken)},
            {"user_born", userBorn.Format("yyyy-MM-dd")},
            {"app_version", std::to_string(appVersion)},
            {"is_contestan", "1"}};
}

engine::FormFields LoginForm(std::string_view userName, std::string_view userGids, int appVersion,
                             std::string_view userToken) {
    engine::FormFields form{{"cid", Cid(ServerCommand::Login)}, {"user_name", std::string(userName)}};
    // An empty value leaves the field out altogether instead of sending it blank, and the pushes
    // keep the field order the server reads.
    if (!userGids.empty()) form.push_back({"user_gids", std::string(userGids)});
    form.push_back({"app_version", std::to_string(appVersion)});
    if (!userToken.empty()) form.push_back({"user_token", std::string(userToken)});
    return form;
}

engine::FormFields RegisterKivetForm(std::string_view userKey, std::string_view userName, std::string_view userKivet) {
    return {{"cid", Cid(ServerCommand::RegisterKivet)},
            {"user_key", std::string(userKey)},
            {"user_name", std::string(userName)},
            {"user_kivet", std::string(userKivet)}};
}

engine::FormFields SendScoreForm(std::string_view userGids, std::string_view userToken, int gameId, int userScore,
                                 int appVersion) {
    return {{"cid", Cid(ServerCommand::SendScore)},    {"user_gids", std::string(userGids)},
            {"user_token", std::string(userToken)},    {"game_id", std::to_string(gameId)},
            {"user_score", std::to_string(userScore)}, {"app_version", std::to_string(appVersion)}};
}

engine::FormFields ProgressSummaryForm(std::string_view userName, std::string_view levelId, std::string_view apiKey) {
    return {{"cid", Cid(ServerCommand::ProgressSummary)},
            {"user_name", std::string(userName)},
            {"level_id", std::string(levelId)},
            {"api_key", std::string(apiKey)}};
}

engine::FormFields MonthlyLeaderboardForm(std::string_view userName) {
    return {{"cid", Cid(ServerCommand::MonthlyLeaderboard)}, {"user_name", std::string(userName)}};
}

engine::FormFields OverallLeaderboardForm(std::string_view userName) {
    return {{"cid", Cid(ServerCommand::OverallLeaderboard)}, {"user_name", std::string(userName)}};
}

ParseResult<int> ParseVersionFile(std::string_view body) {
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = body.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return ParseResult<int>::Fail("the version file is empty");
    // At least one character that is not white space exists here, so find_last_not_of cannot
    // return npos and text is never empty, which front() below relies on.
    const std::string_view text = body.substr(first, body.find_last_not_of(kSpace) - first + 1);
    int version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    // from_chars accepts a leading minus for an int, so signs are refused by hand. It stops at the
    // first non-digit: "12a" yields 12 with end at the 'a' and fails here. On overflow it still
    // consumes all the digits, so "99999999999" passes this test and is reported as out of range
    // below.
    if (text.front() == '-' || text.front() == '+' || error == std::errc::invalid_argument ||
        end != text.data() + text.size())
        return ParseResult<int>::Fail("the version file does not hold one whole number");
    if (error == std::errc::result_out_of_range) return ParseResult<int>::Fail("the version number is out of range");
    return ParseResult<int>::Ok(version);
}

ServerApi::ServerApi(engine::HttpClient& http, ServerSettings settings) : http_(http), settings_(std::move(settings)) {
    // Checks the member because the parameter has already been moved from.
    if (std::string bad = settings_.Validate(); !bad.empty()) throw std::invalid_argument("server settings: " + bad);
}

namespace {

/// What a command does, for the label of its request ("cid 10002 log-in").
std::string CommandLabel(const engine::FormFields& form) {
    // The command is recognised only when "cid" is the first field, which is where the builders
    // above put it.
    if (form.empty() || form.front().name != "cid") return "API";
    const std::string& cid = form.front().value;
    static const std::pair<const char*, const char*> kNames[] = {
        {"10001", "registration"},
        {"10002", "log-in"},
        {"20001", "Kivet"},
        {"20002", "score"},
        {"20003", "progress summary"},
        {"30003", "monthly leaderboard"},
        {"30004", "overall leaderboard"},
    };
    for (const auto& [number, name] : kNames)
        if (cid == number) return "cid " + cid + " " + name;
    return "cid " + cid;
}

}  // namespace

std::shared_ptr<engine::HttpOperation> ServerApi::Post(engine::FormFields form, engine::HttpClient::Callback callback) {
    // Taken before the form is moved into the request, since the label is read from the form's
    // first field.
    std::string label = CommandLabel(form);
    return http_.Send({engine::HttpMethod::Post, ApiUrl(), std::move(form), settings_.ToHttpSettings(), std::move(label)},
                      std::move(callback));
}

std::shared_ptr<engine::HttpOperation> ServerApi::GetVersion(engine::HttpClient::Callback callback) {
    return http_.Send({engine::HttpMethod::Get, VersionUrl(), {}, settings_.ToHttpSettings(), "version file"},
                      std::move(callback));
}

// Only builds the form; the caller still has to pass it to Post.
engine::FormFields ServerApi::ProgressSummary(std::string_view userName, std::string_view levelId) const {
    return ProgressSummaryForm(userName, levelId, settings_.api_key);
}

}  // namespace vexor
