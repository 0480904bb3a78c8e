#pragma once

#include <exception>
#include <functional>
#include <string>

#include "server/form_body.h"
#include "server/kivet_values.h"
#include "server/promoter_store.h"
#include "server/server_clock.h"
#include "server/server_settings.h"

namespace vexor::server {

/// The answer to one command: a status, a body (JSON for successes, a short plain-text reason for refusals) and,
/// for the request log, the command id when it was a known one.
struct ApiAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::string cid;
};

/// The commands of "/API", selected by the form field `cid`:
/// - 10001 without `user_gids` registers `user_name` (422 when taken); with `user_gids` enters that name in the
///   competition for the account proven by the ID token `user_token`, with the birth date `user_born`.
/// - 10002 logs in `user_name`: a user key for everybody and, for a contestant who proves the account with
///   `user_gids` and `user_token`, an access token. A contestant's name without that proof is refused.
/// - 20001 registers the scanned Kivet `user_kivet` for the holder of `user_key`.
/// - 20002 records `user_score` under `game_id` for the contestant `user_gids` holding the access token
///   `user_token`; 404 while the competition is closed for the night.
/// - 20003 keeps the progress summary `level_id` of `user_name` when `api_key` matches.
/// - 30003 / 30004 answer the monthly and overall boards, with the row of `user_name`.
/// Malformed or missing fields and unknown commands are 400, a failed credential 403, an unknown name 404 (422 for
/// the competition entry). Throws StoreError when the database fails.
class ApiHandler {
public:
    /// Everything given must outlive the handler. Safe to call from many threads at once.
    ApiHandler(const ServerSettings& settings, PromoterStore& store, const KivetValues& kivets,
               const ServerClock& clock)
        : settings_(settings), store_(store), kivets_(kivets), clock_(clock) {}

    /// Told the answer to a command once it is ready: after its write is durable for a command that writes. A
    /// failure is the database's (StoreError, StoreBusy), and the answer then empty.
    using Answered = std::function<void(std::exception_ptr failure, ApiAnswer answer)>;

    /// Answers the command and waits for its writes.
    ApiAnswer Handle(const FormFields& fields) const;
    /// Checks the command, queues its write and returns without waiting for it: `answered` is told once (on
    /// another thread when the command wrote). Throws StoreError, without telling `answered`, when a read that
    /// comes before the write fails.
    void Handle(const FormFields& fields, Answered answered) const;

private:
    void RegisterUserName(const FormFields& fields, Answered answered) const;
    void EnterCompetition(const FormFields& fields, Answered answered) const;
    static ApiAnswer EntryAnswer(const EntryResult& entry);
    void LogIn(const FormFields& fields, Answered answered) const;
    void RegisterKivet(const FormFields& fields, Answered answered) const;
    void RecordScore(const FormFields& fields, Answered answered) const;
    void SaveProgress(const FormFields& fields, Answered answered) const;
    ApiAnswer ReadBoard(const FormFields& fields, bool monthly) const;

    const ServerSettings& settings_;
    PromoterStore& store_;
    const KivetValues& kivets_;
    const ServerClock& clock_;
};

}  // namespace vexor::server
