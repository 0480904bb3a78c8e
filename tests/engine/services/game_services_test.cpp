/*
 * Drives the local game services through sign-in, identity and saved-game calls, using a temporary
 * data folder and a clock the tests control. Calls return an operation at once and complete during
 * a later runtime step, so the usual order is to activate, sign in, make a call, step, and then
 * read the result. Slots are opened first, and the metadata this yields is handed to the read and
 * commit calls. The tests pin down which status each wrong order, wrong account or bad name gives,
 * what survives a restart, and what happens to calls still waiting when the session or the runtime
 * ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/services/base64_url.h"
#include "engine/services/game_services.h"
#include "engine/services/id_token.h"
#include "engine/services/service_names.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using testing::TempFolder;
using testing::WriteText;
using Bytes = std::vector<std::uint8_t>;

// A fixed time makes token times and slot timestamps exact enough to compare for equality.
constexpr std::int64_t kNow = 1'700'000'000;
const char kSecret[] = "services-test-secret";
const GameServicesConfiguration kFull{true, true, true, true};

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

/// A fresh runtime and data folder per test, with two accounts on the device (the first one in use).
class GameServicesTest : public ::testing::Test {
protected:
    // The account file is written before the services are created. A test that replaces the file
    // has to call Restart afterwards, as NoAccountMeansSignInFails does.
    GameServicesTest() {
        std::filesystem::create_directories(folder_.path() / "game_services");
        WriteText(folder_.path() / GameServices::kAccountsFile, R"({"accounts": [
            {"id": "p1001", "email": "ana@example.org", "displayName": "Ana", "device": true},
            {"id": "p2002", "email": "budi@example.org", "displayName": "Budi"}]})");
        runtime_ = std::make_unique<Runtime>();
        services_ = &runtime_->AddService<GameServices>(*runtime_, Settings());
    }

    GameServicesSettings Settings() {
        GameServicesSettings settings;
        settings.dataFolder = folder_.path();
        settings.tokenSecret = kSecret;
        // Reads now_ at the time of the call, so a test can move the clock after the services have
        // been built.
        settings.unixNow = [this] { return now_; };
        return settings;
    }
    /// Replaces the runtime and the services with fresh ones over the same data folder, as at the next app start.
    void Restart() {
        // The runtime owns the services, so this pointer would dangle once the old runtime is
        // replaced on the next line. Activation and sign-in are lost too and must be repeated by
        // the test.
        services_ = nullptr;
        runtime_ = std::make_unique<Runtime>();
        services_ = &runtime_->AddService<GameServices>(*runtime_, Settings());
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime_->Step(1.0 / 60);
    }
    // Needs a latency of one frame: the callback refers to a local of this method, so it has to
    // run during the single step made here. The optional tells a callback that never ran from one
    // that reported failure. A failed ASSERT leaves this helper but not the calling test.
    void SignIn() {
        std::optional<bool> ok;
        services_->SignIn([&](bool success) { ok = success; });
        Step();
        ASSERT_EQ(ok, true);
    }
    void ActivateAndSignIn() {
        services_->Activate(kFull);
        SignIn();
    }
    // Passes no callback and takes the outcome from the operation, which stays valid because the
    // caller shares ownership of it. Read and Commit work the same way, and all three expect a
    // latency of one frame.
    SlotResult Open(const std::string& name) {
        auto op = services_->OpenSavedGame(name, nullptr);
        Step();
        EXPECT_TRUE(op->IsDone());
        return op->result();
    }
    SlotReadResult Read(const SlotMetadata& metadata) {
        auto op = services_->ReadSavedGame(metadata, nullptr);
        Step();
        return op->result();
    }
    SlotResult Commit(const SlotMetadata& metadata, double playedTime, const std::string& text) {
        // The description is fixed, and SlotSurvivesAFreshInstance compares against this exact
        // text.
        auto op = services_->CommitSavedGame(metadata, playedTime, "Saved game at now", BytesOf(text), nullptr);
        Step();
        return op->result();
    }

    // Members are destroyed in reverse order, so the runtime goes before the clock value its
    // services read and before the folder they store files in.
    TempFolder folder_;
    std::int64_t now_ = kNow;
    std::unique_ptr<Runtime> runtime_;
    GameServices* services_ = nullptr;
};

TEST_F(GameServicesTest, EachSignInOutcomeReachesBothCallbackForms) {
    services_->Activate(kFull);
    // Success comes first on purpose: the failures after it must also end the session it created,
    // which the IsSignedIn check in the loop shows.
    for (const auto status : {SignInStatus::Success, SignInStatus::DeveloperError, SignInStatus::NetworkError,
                              SignInStatus::InternalError, SignInStatus::Failed, SignInStatus::Other}) {
        services_->SetSignInOutcome(status);
        std::optional<SignInStatus> interactive;
        std::optional<bool> simple;
        // Both forms are queued before the single step, so one configured outcome has to reach
        // both.
        auto op = services_->SignInInteractive([&](SignInStatus s) { interactive = s; });
        services_->SignIn([&](bool ok) { simple = ok; });
        Step();
        EXPECT_EQ(interactive, status) << ToString(status);
        EXPECT_EQ(simple, status == SignInStatus::Success) << ToString(status);
        EXPECT_EQ(op->result(), status);
        EXPECT_EQ(services_->IsSignedIn(), status == SignInStatus::Success) << ToString(status);
    }
}

// The services still start and activate with an unreadable account file. The trouble surfaces as a
// failed sign-in and a logged error.
TEST_F(GameServicesTest, NoAccountMeansSignInFails) {
    WriteText(folder_.path() / GameServices::kAccountsFile, "not json at all");
    Restart();
    services_->Activate(kFull);
    std::optional<SignInStatus> status;
    services_->SignInInteractive([&](SignInStatus s) { status = s; });
    Step();
    EXPECT_EQ(status, SignInStatus::Failed);
    EXPECT_FALSE(services_->IsSignedIn());
    EXPECT_TRUE(runtime_->log().Contains("is malformed: not JSON", LogLevel::Error));
}

// Goes through three stages with different answers: not activated, activated but signed out, and
// signed in with saved games turned off.
TEST_F(GameServicesTest, CallsBeforeActivationOrWhileSignedOutFail) {
    std::optional<bool> signedIn;
    std::vector<SavedGameStatus> statuses;
    auto record = [&](SavedGameStatus s, const SlotMetadata&) { statuses.push_back(s); };
    services_->SignIn([&](bool ok) { signedIn = ok; });
    services_->OpenSavedGame("gdt", record);
    Step();
    // The simple form of sign-in has no status to give, so a missing activation shows as plain
    // false.
    EXPECT_EQ(signedIn, false);
    EXPECT_EQ(statuses, std::vector<SavedGameStatus>{SavedGameStatus::NotActivated});
    EXPECT_EQ(services_->AccountPlayerId(), "");

    services_->Activate(kFull);
    // Built by hand, since no slot can be opened while signed out. It names a real account and a
    // valid slot, which leaves the missing session as the reason for refusal.
    SlotMetadata forged{"gdt", 0, "", 0, "p1001"};
    statuses.clear();
    services_->OpenSavedGame("gdt", record);
    services_->ReadSavedGame(forged, [&](SavedGameStatus s, const Bytes&) { statuses.push_back(s); });
    services_->CommitSavedGame(forged, 1, "d", BytesOf("x"), record);
    Step();
    EXPECT_EQ(statuses, std::vector<SavedGameStatus>(3, SavedGameStatus::NotSignedIn));
    EXPECT_EQ(services_->IdToken(), "");

    // Activating again replaces the earlier configuration, so the saved games allowed by kFull are
    // off from here on.
    services_->Activate({false, true, true, false});
    SignIn();
    EXPECT_EQ(Open("gdt").status, SavedGameStatus::SavedGamesOff);
    // A refused open must leave nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(services_->SlotsFolder()));
}

TEST_F(GameServicesTest, IdentityFollowsWhatWasRequested) {
    // The account file has an email for Ana, yet neither email nor token is given out unless the
    // configuration asks for it. Player id and display name need no such request.
    services_->Activate({true, false, false, false});
    SignIn();
    EXPECT_EQ(services_->AccountPlayerId(), "p1001");
    EXPECT_EQ(services_->AccountDisplayName(), "Ana");
    EXPECT_EQ(services_->AccountEmail(), "");
    EXPECT_EQ(services_->IdToken(), "");

    services_->Activate(kFull);
    // A second activation changes what is visible without ending the session.
    EXPECT_TRUE(services_->IsSignedIn());
    EXPECT_EQ(services_->AccountEmail(), "ana@example.org");
    const std::string token = services_->IdToken();
    // Checked 60 seconds after issue, well inside the 3600-second lifetime that the claims below
    // confirm.
    const auto claims = VerifyIdToken(token, kSecret, kNow + 60);
    ASSERT_TRUE(claims);
    EXPECT_EQ(*claims, (IdTokenClaims{"p1001", "ana@example.org", kNow, kNow + 3600}));

    services_->SignOut();
    EXPECT_EQ(services_->AccountPlayerId(), "");
    EXPECT_EQ(services_->IdToken(), "");
    // Runs after the sign-out so that its log lines are covered as well. Neither the token nor the
    // secret may appear in any line.
    for (const auto& line : runtime_->log().Lines()) {
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
    }
}

// Without a secret the sign-in itself still succeeds. The token is empty and a warning is logged.
TEST_F(GameServicesTest, NoSecretMeansNoToken) {
    auto settings = Settings();
    settings.tokenSecret.clear();
    Runtime runtime;
    auto& services = runtime.AddService<GameServices>(runtime, settings);
    services.Activate(kFull);
    services.SignIn(nullptr);
    runtime.Step(0.016);
    ASSERT_TRUE(services.IsSignedIn());
    EXPECT_EQ(services.IdToken(), "");
    EXPECT_TRUE(runtime.log().Contains("no token secret", LogLevel::Warning));
}

TEST_F(GameServicesTest, SlotSurvivesAFreshInstance) {
    ActivateAndSignIn();
    const SlotResult opened = Open("gdt");
    ASSERT_EQ(opened.status, SavedGameStatus::Success);
    // Moved between open and commit, so the expected kNow + 42 shows that the timestamp is taken
    // at the commit.
    now_ = kNow + 42;
    const SlotResult committed = Commit(opened.metadata, 123.5, "save bytes \x01\x02");
    ASSERT_EQ(committed.status, SavedGameStatus::Success);
    EXPECT_EQ(committed.metadata, (SlotMetadata{"gdt", 123.5, "Saved game at now", kNow + 42, "p1001"}));

    // The new services share nothing with the old ones but the data folder, so what is read next
    // must come from disk.
    Restart();
    ActivateAndSignIn();
    const SlotResult reopened = Open("gdt");
    ASSERT_EQ(reopened.status, SavedGameStatus::Success);
    EXPECT_EQ(reopened.metadata, committed.metadata);
    const SlotReadResult read = Read(reopened.metadata);
    ASSERT_EQ(read.status, SavedGameStatus::Success);
    EXPECT_EQ(read.bytes, BytesOf("save bytes \x01\x02"));
}

// A slot without a file is not an error: it opens with zero values and reads as no bytes, with
// success in both cases.
TEST_F(GameServicesTest, NeverWrittenSlotOpensEmptyAndReadsNoBytes) {
    ActivateAndSignIn();
    const SlotResult opened = Open("gdt");
    ASSERT_EQ(opened.status, SavedGameStatus::Success);
    EXPECT_EQ(opened.metadata.playedTime, 0);
    EXPECT_EQ(opened.metadata.lastModified, 0);
    const SlotReadResult read = Read(opened.metadata);
    EXPECT_EQ(read.status, SavedGameStatus::Success);
    EXPECT_TRUE(read.bytes.empty());
}

TEST_F(GameServicesTest, OpenResolvesAConflictByTheLongerPlayedTime) {
    ActivateAndSignIn();
    // Stores a version with 60 seconds played first, so that opening has two sides to choose
    // between.
    ASSERT_EQ(Commit(Open("gdt").metadata, 60, "this device").status, SavedGameStatus::Success);
    const nlohmann::json other = {{"playedTime", 600}, {"data", Base64UrlEncode(std::string("other device"))}};
    // Imitates a competing save from another device by placing a conflict file beside the slot.
    // Its bytes are base64url text inside JSON, and its played time of 600 beats 60.
    WriteText(services_->SlotsFolder() / "p1001" / "gdt.conflict", other.dump());

    const SlotResult opened = Open("gdt");
    ASSERT_EQ(opened.status, SavedGameStatus::Success);
    EXPECT_EQ(opened.metadata.playedTime, 600);
    // The winner must supply the data as well as the metadata, or the slot would pair one save's
    // time with the other's bytes.
    EXPECT_EQ(Read(opened.metadata).bytes, BytesOf("other device"));
}

TEST_F(GameServicesTest, HostileSlotNamesAreRefused) {
    ActivateAndSignIn();
    const SlotMetadata good = Open("gdt").metadata;
    // The explicit length of 3 keeps the zero byte inside the name, where a plain literal would
    // end at "a". "gdt.conflict" is refused because it would collide with the file that holds a
    // conflicting save of "gdt".
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../p2002/gdt", "a/b", "a\\b", "gdt.conflict", ".hidden", "a b",
                                  std::string("a\0b", 3), "s\xc3\xa9", std::string(kMaxSlotNameLength + 1, 's')}) {
        EXPECT_EQ(Open(name).status, SavedGameStatus::InvalidName) << name;
        // Read and commit take the name from metadata the caller can change, so they have to check
        // it again and not rely on an earlier open.
        SlotMetadata forged = good;
        forged.name = name;
        EXPECT_EQ(Read(forged).status, SavedGameStatus::InvalidName) << name;
        EXPECT_EQ(Commit(forged, 1, "x").status, SavedGameStatus::InvalidName) << name;
    }
    // Exactly the maximum length is still allowed, one more is not.
    EXPECT_EQ(Open(std::string(kMaxSlotNameLength, 's')).status, SavedGameStatus::Success);
    // Also shows that opening a valid, never written slot creates no folder.
    EXPECT_FALSE(std::filesystem::exists(services_->SlotsFolder()));
}

TEST_F(GameServicesTest, SlotsBelongToTheirAccount) {
    ActivateAndSignIn();
    const SlotMetadata anas = Open("gdt").metadata;
    ASSERT_EQ(Commit(anas, 10, "ana's save").status, SavedGameStatus::Success);

    // Switching accounts ends the session, so a new sign-in is needed before the other player's
    // slots can be used.
    ASSERT_TRUE(services_->UseDeviceAccount("p2002"));
    EXPECT_FALSE(services_->IsSignedIn());
    SignIn();
    EXPECT_EQ(services_->AccountPlayerId(), "p2002");
    const SlotResult budis = Open("gdt");
    // Same slot name, other account: Budi sees an empty slot and not Ana's 10 seconds.
    EXPECT_EQ(budis.metadata.playedTime, 0);
    // Metadata opened for Ana cannot read or overwrite her slot from Budi's session.
    EXPECT_EQ(Read(anas).status, SavedGameStatus::InvalidRequest);
    EXPECT_EQ(Commit(anas, 99, "budi's save").status, SavedGameStatus::InvalidRequest);

    ASSERT_TRUE(services_->UseDeviceAccount("p1001"));
    SignIn();
    // Ana's bytes are unchanged after the refused commit.
    EXPECT_EQ(Read(Open("gdt").metadata).bytes, BytesOf("ana's save"));
    // An id missing from the account list is refused.
    EXPECT_FALSE(services_->UseDeviceAccount("p9999"));
}

TEST_F(GameServicesTest, CallbacksRunOnlyInALaterFrameAfterTheLatency) {
    services_->Activate(kFull);
    // With a latency of 3, two steps must leave the call pending, the third completes it, and five
    // more must not run the callback again.
    services_->SetLatencyFrames(3);
    int calls = 0;
    auto op = services_->SignIn([&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(op->IsDone());
    Step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(op->IsDone());
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(op->IsDone());
    Step(5);
    EXPECT_EQ(calls, 1);

    // A call made from a callback completes in a later frame, not in the one running the callback.
    services_->SetLatencyFrames(1);
    // Starts at 0 so that the check for a larger value shows the callback ran at all.
    std::int64_t openedAt = 0;
    std::int64_t readAt = 0;
    services_->OpenSavedGame("gdt", [&](SavedGameStatus, const SlotMetadata& metadata) {
        openedAt = runtime_->time().frameCount;
        services_->ReadSavedGame(metadata,
                                 [&](SavedGameStatus, const Bytes&) { readAt = runtime_->time().frameCount; });
    });
    Step(3);
    EXPECT_GT(openedAt, 0);
    // With a latency of 1, the read queued inside the callback finishes exactly one frame after
    // the open.
    EXPECT_EQ(readAt, openedAt + 1);
}

TEST_F(GameServicesTest, SigningOutBeforeACallRunsFailsIt) {
    ActivateAndSignIn();
    const SlotMetadata metadata = Open("gdt").metadata;
    std::optional<SavedGameStatus> status;
    services_->SetLatencyFrames(3);
    // Queued for three frames. SignIn uses one of them and Step(2) the other two, which also shows
    // that lowering the latency does not speed up calls already queued.
    services_->CommitSavedGame(metadata, 5, "d", BytesOf("x"),
                               [&](SavedGameStatus s, const SlotMetadata&) { status = s; });
    services_->SignOut();
    services_->SetLatencyFrames(1);
    SignIn();  // the same account again, but a new session by the time the commit runs
    EXPECT_EQ(status, std::nullopt);
    Step(2);
    // A commit belongs to the session in which it was made, so signing in again with the same
    // account does not revive it.
    EXPECT_EQ(status, SavedGameStatus::NotSignedIn);
    // The failed commit must not have written anything.
    EXPECT_EQ(Read(metadata).bytes, Bytes{});
}

TEST_F(GameServicesTest, AThrowingCallbackDoesNotStopTheOthers) {
    services_->Activate(kFull);
    bool second = false;
    // Queued first, so the exception is thrown before the second callback has had its turn in the
    // same frame.
    services_->SignIn([](bool) { throw std::runtime_error("boom"); });
    services_->SignIn([&](bool) { second = true; });
    Step();
    EXPECT_TRUE(second);
    EXPECT_TRUE(runtime_->log().Contains("a completion callback threw: boom", LogLevel::Error));
}

TEST_F(GameServicesTest, RoutinesAwaitOperations) {
    ActivateAndSignIn();
    std::optional<SavedGameStatus> seen;
    // Takes what it needs as parameters and captures nothing, because captures live in the lambda
    // object and not in the coroutine's own frame. The referenced objects must outlive the
    // routine.
    auto routine = [](GameServices& services, std::optional<SavedGameStatus>& out) -> Routine {
        auto opened = services.OpenSavedGame("gdt", nullptr);
        co_await WaitForOperation(opened);
        auto committed = services.CommitSavedGame(opened->result().metadata, 3, "d", BytesOf("r"), nullptr);
        co_await WaitForOperation(committed);
        out = committed->result().status;
    };
    runtime_->routines().Start(routine(*services_, seen));
    // Leaves room for the two operations, which complete one after the other and each take at
    // least a frame.
    Step(4);
    EXPECT_EQ(seen, SavedGameStatus::Success);
}

TEST(GameServicesLifetime, DestroyingWithPendingCallsCancelsThemWithoutCallbacks) {
    TempFolder folder;
    GameServicesSettings settings;
    settings.dataFolder = folder.path();
    // The temporary folder has no account file, so the default account is what makes a sign-in
    // possible.
    settings.defaultAccount = ServiceAccount{"p1", "", ""};
    settings.latencyFrames = 5;
    // Declared outside the inner block, as are the two operations, so they can be examined after
    // the runtime is gone.
    bool called = false;
    std::shared_ptr<SignInOperation> signIn;
    std::shared_ptr<SlotOperation> open;
    {
        auto runtime = std::make_unique<Runtime>();
        auto& services = runtime->AddService<GameServices>(*runtime, settings);
        services.Activate(kFull);
        signIn = services.SignIn([&](bool) { called = true; });
        // Accepted although the sign-in has not finished, because the session is judged when the
        // call runs and not when it is made.
        open = services.OpenSavedGame("gdt", [&](SavedGameStatus, const SlotMetadata&) { called = true; });
        runtime->Step(0.016);
        // One step out of five frames of latency, so both calls are still waiting when the block
        // ends and destroys the runtime.
        EXPECT_EQ(services.PendingCount(), 2u);
    }
    EXPECT_FALSE(called);
    EXPECT_TRUE(signIn->IsDone() && signIn->IsCancelled());
    EXPECT_TRUE(open->IsDone() && open->IsCancelled());
    // A cancelled operation counts as done and still has a readable result, so code that holds it
    // does not wait forever.
    EXPECT_EQ(open->result().status, SavedGameStatus::Cancelled);
}

}  // namespace
}  // namespace engine
