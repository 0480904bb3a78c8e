/*
 * Runs sign-in and saved-game calls as delayed operations on the frame loop. A public call
 * captures the state it depends on in a `run` closure and hands it to `Enqueue`, which stores it
 * with a due frame. `RunDue`, hooked before each update, executes what is due, fills in the
 * operation object and then notifies the caller. Sign-in creates a numbered session; slot calls
 * remember the session they were made in and are refused if it is no longer current. Identity
 * reads answer at once from the signed-in account.
 */
#include "engine/services/game_services.h"

#include <chrono>
#include <exception>

#include "engine/core/runtime.h"
#include "engine/services/id_token.h"
#include "engine/services/service_names.h"

namespace engine {
namespace {

const char kPrefix[] = "game services: ";

}  // namespace

const char* ToString(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::DeveloperError:
            return "DeveloperError";
        case SignInStatus::NetworkError:
            return "NetworkError";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Failed:
            return "Failed";
        case SignInStatus::Other:
            return "Other";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

// `settings_` is declared before `store_`, so it is already filled when the store is built from
// it. The parameter has been moved from by then and must not be read here.
GameServices::GameServices(Runtime& runtime, GameServicesSettings settings)
    : runtime_(runtime),
      settings_(std::move(settings)),
      store_(settings_.dataFolder / kSlotsFolder, settings_.maxSlotBytes, runtime.log()) {
    // Goes through the setter so that a configured latency below 1 is raised to 1.
    SetLatencyFrames(settings_.latencyFrames);
    if (settings_.dataFolder.empty())
        runtime_.log().Error(std::string(kPrefix) + "no data folder is set; saved games will fail");
    hookId_ = runtime_.AddFrameHook(FramePhase::BeforeUpdate, [this] { RunDue(); });
}

GameServices::~GameServices() {
    // The hook captures `this`, so it is removed before anything else is torn down.
    runtime_.RemoveFrameHook(hookId_);
    // Callbacks of calls still pending are dropped: the objects they would reach may be gone with the runtime.
    for (auto& pending : pending_)
        pending.cancel();
    pending_.clear();
}

// ---------------------------------------------------------------- completion

template <class R, class Run, class Notify>
std::shared_ptr<ServiceOperation<R>> GameServices::Enqueue(R pending, Run run, Notify notify) {
    // The operation and the closure share ownership, so the call still completes if the caller
    // drops the returned pointer. `pending` serves twice: as the operation's initial result and as
    // the outcome when `run` throws.
    auto operation = std::make_shared<ServiceOperation<R>>(pending);
    auto complete = [this, operation, failure = std::move(pending), run = std::move(run),
                     notify = std::move(notify)]() mutable {
        R result = failure;
        try {
            // An exception thrown here leaves `result` at `failure`, so the caller is still
            // notified. A sign-in, for example, would end with `Other`.
            result = run();
        } catch (const std::exception& e) {
            runtime_.log().Error(std::string(kPrefix) + "a call failed unexpectedly: " + e.what());
        }
        // The operation is completed before the callback runs, so a callback that looks at its
        // operation finds the final result.
        operation->Complete(std::move(result));
        notify(operation->result());
    };
    // With latency 2, a call made in frame 10 is due in frame 12. `cancel` is kept apart from
    // `complete` so that the destructor can end the operation without notifying anyone.
    pending_.push_back(
        {runtime_.time().frameCount + latencyFrames_, std::move(complete), [operation] { operation->Cancel(); }});
    return operation;
}

void GameServices::RunDue() {
    const std::int64_t frame = runtime_.time().frameCount;
    std::vector<Pending> due;
    std::vector<Pending> later;
    // Splitting keeps the order of the calls within both lists. Calls with different latencies may
    // overtake each other: one made in frame 10 with latency 3 is due in 13, a later one with
    // latency 1 already in 11.
    for (auto& pending : pending_)
        (pending.dueFrame <= frame ? due : later).push_back(std::move(pending));
    // `pending_` is replaced before any callback runs, since callbacks may append to it and would
    // otherwise invalidate the loop over it.
    pending_ = std::move(later);
    // Calls made by these callbacks land in pending_ with a later due frame.
    for (auto& pending : due) {
        // Each completion has its own try block, so one throwing callback does not keep the rest
        // from running.
        try {
            pending.complete();
        } catch (const std::exception& e) {
            runtime_.log().Error(std::string(kPrefix) + "a completion callback threw: " + e.what());
        } catch (...) {
            runtime_.log().Error(std::string(kPrefix) + "a completion callback threw");
        }
    }
}

void GameServices::SetLatencyFrames(int frames) {
    // At least one frame, so that a call made inside a callback is never due in the frame that is
    // being processed. Calls already queued keep their due frame.
    latencyFrames_ = frames < 1 ? 1 : frames;
}

void GameServices::Completed(const std::string& what) const {
    if (configuration_.logging) runtime_.log().Info(kPrefix + what);
}

std::int64_t GameServices::UnixNow() const {
    // An injected clock replaces the system clock for both token times and slot modification
    // times.
    if (settings_.unixNow) return settings_.unixNow();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- activation and sign-in

void GameServices::Activate(const GameServicesConfiguration& configuration) {
    configuration_ = configuration;
    // The accounts are loaded once. Loading them again would discard a choice made through
    // `UseDeviceAccount`.
    if (!activated_) {
        // Without a data folder there is no accounts file to look for, so the default account is
        // taken directly if its id is valid.
        if (settings_.dataFolder.empty()) {
            accounts_ = settings_.defaultAccount && IsValidAccountId(settings_.defaultAccount->id)
                            ? DeviceAccounts{{*settings_.defaultAccount}, 0}
                            : DeviceAccounts{};
        } else {
            accounts_ =
                LoadDeviceAccounts(settings_.dataFolder / kAccountsFile, settings_.defaultAccount, runtime_.log());
        }
        activated_ = true;
    }
    runtime_.log().Info(std::string(kPrefix) + "activated (saved games " + (configuration.savedGames ? "on" : "off") +
                        ", e-mail " + (configuration.requestEmail ? "requested" : "not requested") + ", ID token " +
                        (configuration.requestIdToken ? "requested" : "not requested") + ")");
}

std::shared_ptr<SignInOperation> GameServices::StartSignIn(bool interactive, std::function<void(SignInStatus)> notify) {
    // Both values are fixed when the call is made: a sign-in started before `Activate` ends with
    // `DeveloperError` even if activation happens before it completes. The device account, in
    // contrast, is looked up when the call runs.
    const bool activated = activated_;
    const SignInStatus outcome = outcome_;
    const std::string kind = interactive ? "interactive sign-in" : "sign-in";
    auto run = [this, activated, outcome, kind] {
        if (!activated) {
            runtime_.log().Warning(kPrefix + kind + " before activation: " + ToString(SignInStatus::DeveloperError));
            return SignInStatus::DeveloperError;
        }
        SignInStatus status = outcome;
        const ServiceAccount* account = accounts_.DeviceAccount();
        // Only a sign-in that would succeed needs an account; a configured failure keeps its own
        // status.
        if (status == SignInStatus::Success && !account) {
            runtime_.log().Warning(kPrefix + kind + " failed: the device has no account");
            status = SignInStatus::Failed;
        }
        if (status == SignInStatus::Success) {
            // Signing in again to the same account keeps the session number, so slot calls already
            // queued stay valid. A new number is given after a sign-out or for another account:
            // signing out of session 1 and back in gives session 2, and calls from session 1 are
            // refused.
            if (!signedIn_ || signedIn_->accountId != account->id) signedIn_ = Session{account->id, ++sessions_};
        } else {
            // A failed sign-in also ends a session that was open before it.
            signedIn_.reset();
        }
        Completed(kind + ": " + ToString(status));
        return status;
    };
    return Enqueue<SignInStatus>(SignInStatus::Other, std::move(run), [notify = std::move(notify)](SignInStatus s) {
        if (notify) notify(s);
    });
}

std::shared_ptr<SignInOperation> GameServices::SignIn(std::function<void(bool)> callback) {
    // Reduces the status to a bool; the returned operation still holds the full status.
    return StartSignIn(false, [callback = std::move(callback)](SignInStatus status) {
        if (callback) callback(status == SignInStatus::Success);
    });
}

std::shared_ptr<SignInOperation> GameServices::SignInInteractive(std::function<void(SignInStatus)> callback) {
    return StartSignIn(true, std::move(callback));
}

void GameServices::SignOut() {
    // Logged only when somebody was signed in, so repeated sign-outs stay silent.
    if (signedIn_) Completed("signed out");
    signedIn_.reset();
}

bool GameServices::UseDeviceAccount(std::string_view accountId) {
    for (std::size_t i = 0; i < accounts_.accounts.size(); ++i) {
        if (accounts_.accounts[i].id != accountId) continue;
        accounts_.device = i;
        // Choosing the account that is already signed in keeps its session; only a different one
        // ends it.
        if (signedIn_ && signedIn_->accountId != accountId) SignOut();
        runtime_.log().Info(std::string(kPrefix) + "the device now uses account '" + std::string(accountId) + "'");
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- identity

const ServiceAccount* GameServices::SignedInAccount() const {
    // The session stores an id rather than a pointer, so the account is looked up on each read.
    // Null stands for "not activated" or "signed out", which the identity getters turn into empty
    // text.
    return activated_ && signedIn_ ? accounts_.Find(signedIn_->accountId) : nullptr;
}

std::string GameServices::AccountPlayerId() const {
    const auto* account = SignedInAccount();
    return account ? account->id : std::string();
}

std::string GameServices::AccountEmail() const {
    const auto* account = SignedInAccount();
    // The e-mail is withheld unless the current configuration asks for it, so a later activation
    // can change the answer without a new sign-in.
    return account && configuration_.requestEmail ? account->email : std::string();
}

std::string GameServices::AccountDisplayName() const {
    const auto* account = SignedInAccount();
    return account ? account->displayName : std::string();
}

std::string GameServices::IdToken() const {
    const auto* account = SignedInAccount();
    if (!account || !configuration_.requestIdToken) return {};
    if (settings_.tokenSecret.empty()) {
        runtime_.log().Warning(std::string(kPrefix) + "no token secret is set; no ID token is issued");
        return {};
    }
    // The clock is read once so that expiry is exactly the lifetime after issue: issued at 1000
    // with a lifetime of 3600, the token expires at 4600.
    const std::int64_t now = UnixNow();
    return IssueIdToken({account->id, account->email, now, now + settings_.tokenLifetimeSeconds},
                        settings_.tokenSecret);
}

// ---------------------------------------------------------------- saved games

std::optional<SavedGameStatus> GameServices::SlotRefusal() const {
    // The order decides which reason is reported when several apply: activation first, then
    // configuration, sign-in and storage.
    if (!activated_) return SavedGameStatus::NotActivated;
    if (!configuration_.savedGames) return SavedGameStatus::SavedGamesOff;
    if (!signedIn_) return SavedGameStatus::NotSignedIn;
    if (settings_.dataFolder.empty()) return SavedGameStatus::StorageError;
    return std::nullopt;
}

const std::string* GameServices::OpenAccount(const std::optional<Session>& session) const {
    // Compares session numbers, not account ids, so signing out and back in to the same account
    // still ends the old session.
    return session && signedIn_ && signedIn_->number == session->number ? &signedIn_->accountId : nullptr;
}

namespace {

/// The first check every slot call makes when it runs; `Success` lets it go on. `openedFor` is the account of the
/// metadata a read or commit was given (null for an open).
SavedGameStatus CheckSlotCall(std::optional<SavedGameStatus> refusal, const std::string* sessionAccount,
                              const std::string& name, const std::string* openedFor, Log& log,
                              const std::string& what) {
    auto refuse = [&](SavedGameStatus status, const std::string& why) {
        log.Warning(kPrefix + what + " refused: " + why);
        return status;
    };
    // A refusal recorded at the time of the call comes first and stands even if its cause has gone
    // since.
    if (refusal) return refuse(*refusal, ToString(*refusal));
    if (!sessionAccount) return refuse(SavedGameStatus::NotSignedIn, "the player signed out before it ran");
    if (!IsValidSlotName(name))
        return refuse(SavedGameStatus::InvalidName, "a slot name is 1 to 100 letters, digits, '_' or '-'");
    // Metadata opened under one account must not reach another account's slot, even one with the
    // same name.
    if (openedFor && *openedFor != *sessionAccount)
        return refuse(SavedGameStatus::InvalidRequest, "the slot was not opened for the signed-in account");
    return SavedGameStatus::Success;
}

// An invalid name is replaced by a fixed label, so its raw text does not get into the log.
std::string SlotLabel(const std::string& name) {
    return IsValidSlotName(name) ? "slot '" + name + "'" : std::string("slot (invalid name)");
}

}  // namespace

std::shared_ptr<SlotOperation> GameServices::OpenSavedGame(
    std::string name, std::function<void(SavedGameStatus, const SlotMetadata&)> callback) {
    // The refusal and the session are captured now, not when the call runs. Opening a slot right
    // after `SignIn` in the same frame therefore fails with `NotSignedIn`, because the sign-in has
    // not completed yet.
    auto run = [this, refusal = SlotRefusal(), session = signedIn_, name = std::move(name)] {
        const std::string what = "open " + SlotLabel(name);
        SlotResult result;
        result.status = CheckSlotCall(refusal, OpenAccount(session), name, nullptr, runtime_.log(), what);
        // `Success` from the check implies that `session` holds a value, which the dereference
        // below relies on.
        if (result.status == SavedGameStatus::Success)
            result.status = store_.Open(session->accountId, name, &result.metadata);
        // Clears whatever the store may have filled in, so a failed call delivers default
        // metadata.
        if (result.status != SavedGameStatus::Success) result.metadata = {};
        Completed(what + ": " + ToString(result.status));
        return result;
    };
    return Enqueue<SlotResult>(SlotResult{}, std::move(run), [callback = std::move(callback)](const SlotResult& r) {
        if (callback) callback(r.status, r.metadata);
    });
}

std::shared_ptr<SlotReadOperation> GameServices::ReadSavedGame(
    const SlotMetadata& metadata, std::function<void(SavedGameStatus, const std::vector<std::uint8_t>&)> callback) {
    // The metadata is copied, so the caller's object need not outlive this call.
    auto run = [this, refusal = SlotRefusal(), session = signedIn_, metadata] {
        const std::string what = "read " + SlotLabel(metadata.name);
        SlotReadResult result;
        result.status =
            CheckSlotCall(refusal, OpenAccount(session), metadata.name, &metadata.accountId, runtime_.log(), what);
        if (result.status == SavedGameStatus::Success)
            result.status = store_.Read(session->accountId, metadata.name, &result.bytes);
        // A failed read delivers no bytes, not a partial result.
        if (result.status != SavedGameStatus::Success) result.bytes.clear();
        Completed(what + ": " + ToString(result.status));
        return result;
    };
    return Enqueue<SlotReadResult>(SlotReadResult{}, std::move(run),
                                   [callback = std::move(callback)](const SlotReadResult& r) {
                                       if (callback) callback(r.status, r.bytes);
                                   });
}

std::shared_ptr<SlotOperation> GameServices::CommitSavedGame(
    const SlotMetadata& metadata, double playedTime, std::string description, std::vector<std::uint8_t> bytes,
    std::function<void(SavedGameStatus, const SlotMetadata&)> callback) {
    // The description and the bytes are owned by the closure until it runs, so a queued commit
    // writes the data as it was when the call was made.
    auto run = [this, refusal = SlotRefusal(), session = signedIn_, metadata, playedTime,
                description = std::move(description), bytes = std::move(bytes)] {
        const std::string what = "commit " + SlotLabel(metadata.name);
        SlotResult result;
        result.status =
            CheckSlotCall(refusal, OpenAccount(session), metadata.name, &metadata.accountId, runtime_.log(), what);
        // `UnixNow` is evaluated here, so the time passed to the store is that of completion, not
        // of the call.
        if (result.status == SavedGameStatus::Success)
            result.status = store_.Commit(session->accountId, metadata.name, playedTime, description, bytes, UnixNow(),
                                          &result.metadata);
        if (result.status != SavedGameStatus::Success) result.metadata = {};
        Completed(what + ": " + ToString(result.status));
        return result;
    };
    return Enqueue<SlotResult>(SlotResult{}, std::move(run), [callback = std::move(callback)](const SlotResult& r) {
        if (callback) callback(r.status, r.metadata);
    });
}

}  // namespace engine
