#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/date_time.h"
#include "engine/web/form_encoding.h"
#include "engine/web/http_client.h"
#include "game/online/parse_result.h"
#include "game/online/server_settings.h"

namespace vexor {

/// The commands of the promoter's server, selected by the form field "cid".
enum class ServerCommand {
    RegisterUser = 10001,
    Login = 10002,
    RegisterKivet = 20001,
    SendScore = 20002,
    ProgressSummary = 20003,
    MonthlyLeaderboard = 30003,
    OverallLeaderboard = 30004,
};

// The form of each command, its fields in the order the server reads them; integers as decimal text.

/// 10001: registers a user name.
engine::FormFields RegisterUserNameForm(std::string_view userName, int appVersion);
/// 10001: enters the competition; `userBorn` is sent as "yyyy-MM-dd" (the login passes the first day of the birth
/// month), "is_contestan" is always 1.
engine::FormFields RegisterCompetitionForm(std::string_view userGids, std::string_view userName,
                                           std::string_view userToken, engine::DateTime userBorn, int appVersion);
/// 10002: logs in; "user_gids" only when `userGids` is not empty, "user_token" only when `userToken` is not empty.
engine::FormFields LoginForm(std::string_view userName, std::string_view userGids, int appVersion,
                             std::string_view userToken);
/// 20001: registers a scanned Kivet with the login key.
engine::FormFields RegisterKivetForm(std::string_view userKey, std::string_view userName, std::string_view userKivet);
/// 20002: sends a game score with the access token.
engine::FormFields SendScoreForm(std::string_view userGids, std::string_view userToken, int gameId, int userScore,
                                 int appVersion);
/// 20003: reports the progress summary (`BuildProgressSummary`).
engine::FormFields ProgressSummaryForm(std::string_view userName, std::string_view levelId, std::string_view apiKey);
/// 30003 and 30004: reads a leaderboard.
engine::FormFields MonthlyLeaderboardForm(std::string_view userName);
engine::FormFields OverallLeaderboardForm(std::string_view userName);

/// The newest app version from the version file's text: one non-negative decimal integer, with white space around
/// it allowed.
ParseResult<int> ParseVersionFile(std::string_view body);

/// The requests to the promoter's server: form POSTs to "<base>/API" and the GET of "<base>/version.txt", with the
/// timeouts, size limit and certificate authorities of its settings. Failures are the operation's (a connection
/// error or a status of 400 or more); an answer is read only after a success.
class ServerApi {
public:
    /// `http` must outlive the API. Settings that `ServerSettings::Validate` refuses throw `std::invalid_argument`.
    ServerApi(engine::HttpClient& http, ServerSettings settings);

    std::shared_ptr<engine::HttpOperation> Post(engine::FormFields form, engine::HttpClient::Callback callback = {});
    std::shared_ptr<engine::HttpOperation> GetVersion(engine::HttpClient::Callback callback = {});
    /// `ProgressSummaryForm` with the key of the settings.
    engine::FormFields ProgressSummary(std::string_view userName, std::string_view levelId) const;

    std::string ApiUrl() const { return settings_.baseUrl + "/API"; }
    std::string VersionUrl() const { return settings_.baseUrl + "/version.txt"; }
    const ServerSettings& settings() const { return settings_; }

private:
    engine::HttpClient& http_;
    ServerSettings settings_;
};

}  // namespace vexor
