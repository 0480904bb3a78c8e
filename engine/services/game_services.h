#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/device_accounts.h"
#include "engine/services/saved_game_store.h"
#include "engine/services/service_operation.h"
#include "engine/services/slot_metadata.h"

namespace engine {

class Runtime;

/// How a sign-in ended.
enum class SignInStatus { Success, DeveloperError, NetworkError, InternalError, Failed, Other };

const char* ToString(SignInStatus status);

/// What the game asks for when it configures and activates the services.
struct GameServicesConfiguration {
    bool savedGames = false;      ///< Off: every slot operation answers `SavedGamesOff`.
    bool requestEmail = false;    ///< Off: `AccountEmail` is empty.
    bool requestIdToken = false;  ///< Off: `IdToken` is empty.
    bool logging = false;         ///< On: every completed call is logged (never a token or an e-mail).
};

/// How the app sets up this stand-in for the game services.
struct GameServicesSettings {
    /// The app's private data folder; accounts and slots live under `<dataFolder>/game_services/`.
    std::filesystem::path dataFolder;
    /// The device's only account when the accounts file is missing; nothing: the player has no account then.
    std::optional<ServiceAccount> defaultAccount;
    /// Key that signs the ID tokens, shared with the server that checks them. Empty: no ID tokens are issued.
    /// It is never logged.
    std::string tokenSecret;
    std::int64_t tokenLifetimeSeconds = 3600;
    /// Frames between a call and its completion, at least 1.
    int latencyFrames = 1;
    /// Largest slot, in bytes.
    std::size_t maxSlotBytes = 3 * 1024 * 1024;
    /// Wall-clock time in Unix seconds, for ID tokens and slot modification times. Unset: the system clock.
    std::function<std::int64_t()> unixNow;
};

using SignInOperation = ServiceOperation<SignInStatus>;

struct SlotResult {
    SavedGameStatus status = SavedGameStatus::Cancelled;
    SlotMetadata metadata;
};
using SlotOperation = ServiceOperation<SlotResult>;

struct SlotReadResult {
    SavedGameStatus status = SavedGameStatus::Cancelled;
    std::vector<std::uint8_t> bytes;
};
using SlotReadOperation = ServiceOperation<SlotReadResult>;

/// The game services, standing in for a platform's sign-in and cloud saves: accounts from a file in the data
/// folder, ID tokens signed with a shared secret, and per-account saved-game slots stored as files.
///
/// Added to the runtime as a service (`runtime.AddService<GameServices>(runtime, settings)`).
///
/// Completion: every call returns at once and completes `latencyFrames` frames later, from a BeforeUpdate frame
/// hook on the main thread: its operation object becomes done and then its callback runs, exactly once, whatever
/// the outcome. A callback never runs inside the call that started it, nor on another thread; a call made inside a
/// callback completes in a later frame. Calls complete in the order they were made (for equal latencies). A
/// callback that throws is logged and the other completions go on. Destroying the services with calls pending
/// cancels their operation objects and calls none of their callbacks, so no callback reaches objects that may
/// already be gone.
///
/// Before `Activate`, every call fails: sign-in with `DeveloperError` (false for the simple form), slot calls with
/// `NotActivated`, identity reads with empty text. Slot calls act on the account signed in when the call was made;
/// if that session has ended by the time the call runs, it fails with `NotSignedIn`.
class GameServices {
public:
    /// The accounts file, relative to the data folder.
    static constexpr const char* kAccountsFile = "game_services/accounts.json";
    /// The folder of the slots, relative to the data folder; one folder per account id inside.
    static constexpr const char* kSlotsFolder = "game_services/slots";

    /// `runtime` must outlive the services (it does when they are one of its services).
    GameServices(Runtime& runtime, GameServicesSettings settings);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // ---- configure and activate
    /// Records what the game asks for. The first activation reads the accounts file; later ones only replace the
    /// configuration, and a signed-in player stays signed in.
    void Activate(const GameServicesConfiguration& configuration);
    bool IsActivated() const { return activated_; }
    const GameServicesConfiguration& configuration() const { return configuration_; }

    // ---- sign-in
    /// Signs the device's account in; the callback gets true on success.
    std::shared_ptr<SignInOperation> SignIn(std::function<void(bool)> callback);
    /// The same, telling why it failed. Signing in while signed in succeeds again.
    std::shared_ptr<SignInOperation> SignInInteractive(std::function<void(SignInStatus)> callback);
    /// The player is signed in from the completion of a successful sign-in until `SignOut`, a failed sign-in, or
    /// a change of the device's account.
    bool IsSignedIn() const { return signedIn_.has_value(); }
    void SignOut();
    /// What later sign-ins end with (`Success` by default). `Success` still fails with `Failed` when the device
    /// has no account; a failure status fails whatever the accounts.
    void SetSignInOutcome(SignInStatus status) { outcome_ = status; }
    SignInStatus signInOutcome() const { return outcome_; }

    /// The accounts read at the first activation.
    const DeviceAccounts& accounts() const { return accounts_; }
    /// Makes another listed account the device's one, signing the player out; false (and nothing changes) for an
    /// id that is not listed.
    bool UseDeviceAccount(std::string_view accountId);

    // ---- identity of the signed-in account; empty when signed out or not requested at activation
    std::string AccountPlayerId() const;
    std::string AccountEmail() const;
    std::string AccountDisplayName() const;
    /// A fresh token for the signed-in account (see `IssueIdToken`); empty also when no secret is set. It is a
    /// credential: the services never log it.
    std::string IdToken() const;

    // ---- saved games
    /// Opens the slot `name` of the signed-in account, resolving a second version by the longer played time. A
    /// slot never written opens with played time 0.
    std::shared_ptr<SlotOperation> OpenSavedGame(std::string name,
                                                 std::function<void(SavedGameStatus, const SlotMetadata&)> callback);
    /// The bytes last committed to the slot of `metadata` (as opened); none for a slot never written.
    std::shared_ptr<SlotReadOperation> ReadSavedGame(
        const SlotMetadata& metadata, std::function<void(SavedGameStatus, const std::vector<std::uint8_t>&)> callback);
    /// Replaces the slot of `metadata` (as opened) with `bytes`, recording `playedTime` (seconds) and
    /// `description`; the callback gets the new metadata.
    std::shared_ptr<SlotOperation> CommitSavedGame(const SlotMetadata& metadata, double playedTime,
                                                   std::string description, std::vector<std::uint8_t> bytes,
                                                   std::function<void(SavedGameStatus, const SlotMetadata&)> callback);

    // ---- test and tool settings
    void SetLatencyFrames(int frames);
    int latencyFrames() const { return latencyFrames_; }
    /// Calls made and not completed yet.
    std::size_t PendingCount() const { return pending_.size(); }
    std::filesystem::path SlotsFolder() const { return settings_.dataFolder / kSlotsFolder; }

private:
    struct Pending {
        std::int64_t dueFrame;
        std::function<void()> complete;
        std::function<void()> cancel;
    };
    /// The signed-in account and the number of its session.
    struct Session {
        std::string accountId;
        std::uint64_t number;
    };

    template <class R, class Run, class Notify>
    std::shared_ptr<ServiceOperation<R>> Enqueue(R pending, Run run, Notify notify);
    std::shared_ptr<SignInOperation> StartSignIn(bool interactive, std::function<void(SignInStatus)> notify);
    /// Why a slot call made now cannot run, or nothing.
    std::optional<SavedGameStatus> SlotRefusal() const;
    /// The account of `session` while that session is still the current one; null once it has ended.
    const std::string* OpenAccount(const std::optional<Session>& session) const;
    const ServiceAccount* SignedInAccount() const;
    std::int64_t UnixNow() const;
    void Completed(const std::string& what) const;
    void RunDue();

    Runtime& runtime_;
    GameServicesSettings settings_;
    SavedGameStore store_;
    GameServicesConfiguration configuration_;
    DeviceAccounts accounts_;
    bool activated_ = false;
    SignInStatus outcome_ = SignInStatus::Success;
    std::optional<Session> signedIn_;
    std::uint64_t sessions_ = 0;
    int latencyFrames_ = 1;
    std::vector<Pending> pending_;
    int hookId_ = 0;
};

}  // namespace engine
