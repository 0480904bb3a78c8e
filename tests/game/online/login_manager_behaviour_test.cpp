#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/file_io.h"
#include "game/loading/curtain_animator.h"
#include "game/online/login_manager_behaviour.h"
#include "tests/game/online/online_scene_fixture.h"

namespace vexor::testing {
namespace {

// The panel texts are compared with `==`, so the spaces around each line break and the spelling
// have to match the game's strings exactly.
const char kCompetitionQuestion[] =
    "Untuk mengikuti kompetisi, kamu harus menghubungkan akun mu dengan Google Play Games. \n Hubungkan sekarang?";
const char kDateMessage[] = "Coba periksa kembali Bulan dan Tahun lahir mu";
const char kTooOld[] = "Maaf, Kompetisi hanya dapat diikuti oleh anak berusia di bawah 14 tahun";
const char kOffer[] = "Data permain untuk Pemain ditemukan. Muat data pemain ini?";

// Adds login-specific steps and checks to the online fixture. The helpers use ASSERT macros, which
// leave just the helper: after a failed step the calling test still runs on, so the first reported
// failure is the one to look at.
class Login : public OnlineScenes {
protected:
    /// A returning start (no cloud fetch, same version) up to the login scene.
    void ToLogin() {
        Launch();
        ASSERT_TRUE(RunUntilScene("Login_Scene"));
        // The extra frames let the freshly loaded scene run its start rules before a test looks at
        // the forms.
        Frames(2);
    }
    /// Loads the login scene again after `prepare`: the scene's start rules see the changed state.
    void Reenter(const std::function<void()>& prepare) {
        // The change has to come before the load, since the start rules run as the scene comes up
        // and would otherwise see the old state.
        prepare();
        rt.LoadScene("Login_Scene");
        Frames(2);
    }
    // A previous scene of `MainMenu_Scene` makes the start rules open the birth-date form,
    // whatever else is stored about the player.
    void FromMainMenu() {
        Reenter([&] { Master()->prevSceneName = "MainMenu_Scene"; });
    }
    bool RunUntilMenu() {
        return RunUntil([&] {
            // The loading scene is registered without a builder, so nothing carries the game on to
            // the menu. Reaching it with the menu as the next scene is the end of the login flow
            // here. The pending check keeps a load still under way from counting.
            return rt.activeScene().name == "Loading_Scene" && !rt.IsLoadPending() &&
                   Master()->nextSceneName == "MainMenu_Scene";
        });
    }
    bool RunUntilFormsFree() {
        // A press on a form fails while the panel covers it, so tests wait for the panel to be
        // gone before they go on with the form.
        return RunUntil([&] { return PanelHidden(); });
    }
    LoginManagerBehaviour* Manager() { return rt.FindObjectOfType<LoginManagerBehaviour>(); }
    // The two forms share the OK button, so each check also requires the other form's fields to be
    // hidden. A state showing parts of both satisfies neither.
    bool UserNameForm() { return Shown(kUserNameInput) && Shown(kFormOK) && !Shown(kSkip) && !Shown(kMonthInput); }
    bool BirthDateForm() {
        return Shown(kMonthInput) && Shown(kYearInput) && Shown(kSkip) && Shown(kFormOK) && !Shown(kUserNameInput);
    }

    /// From the user-name form: registers `name` and answers its success.
    void RegisterName(const std::string& name) {
        // Leaves the success panel open: the caller either presses its OK to log in or reloads the
        // scene.
        ASSERT_TRUE(Type(kUserNameInput, name));
        ASSERT_TRUE(Press(kFormOK));
        ASSERT_TRUE(RunUntilPanel("Registrasi username '" + name + "'telah Berhasil")) << PanelText();
    }
    /// From the birth-date form: enters the competition with a birth month and answers its success.
    void EnterCompetition(const std::string& month, const std::string& year) {
        // Needs the birth-date form with no panel over it. The e-mail in the answer is that of the
        // fixture's default account, and the success panel stays open for the caller to confirm.
        ASSERT_TRUE(Type(kMonthInput, month));
        ASSERT_TRUE(Type(kYearInput, year));
        ASSERT_TRUE(Press(kFormOK));
        ASSERT_TRUE(RunUntilPanel(kCompetitionQuestion)) << PanelText();
        ASSERT_TRUE(Press(kPanelOK));
        ASSERT_TRUE(
            RunUntilPanel("Registrasi kompetisi telah berhasil dengan Email \n <size=+10>player@example.com"
                          "</size>\n \n Kompetisi dan perhitungan score akan dimulai \n pada bulan Oktober 2020"))
            << PanelText();
    }
    SaveData SavedRecord() {
        // Reads the record back from disk, so the checks cover what was saved and not just the
        // player data in memory. A record that fails to decode is reported and replaced by an
        // empty one.
        const auto bytes = engine::ReadFile(folder / "private" / "gdt.dv", 1 << 20);
        EXPECT_TRUE(bytes);
        auto result = DecodeSaveData(*bytes);
        EXPECT_TRUE(result) << result.error;
        return result.record.value_or(SaveData{});
    }
};

TEST_F(Login, AFirstStartRegistersTheNameEntersTheCompetitionAndGoesToTheMenu) {
    ToLogin();
    EXPECT_TRUE(UserNameForm());
    EXPECT_TRUE(PanelHidden());
    // The scene's curtain opens on the form.
    auto* curtain = rt.FindObjectOfType<CurtainAnimator>();
    ASSERT_NE(curtain, nullptr);
    EXPECT_TRUE(RunUntil([&] { return curtain->IsFullyOpen(); }));
    RegisterName("Budi");
    EXPECT_EQ(Player().playerName, "Budi");
    EXPECT_EQ(SavedRecord()._playerName, "Budi");
    EXPECT_FALSE(Shown(kPanelCancel));
    // The panel covers the form.
    EXPECT_FALSE(Press(kFormOK));

    // OK logs in with the competition offer: the birth-date form.
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntil([&] { return BirthDateForm() && PanelHidden(); }));
    // Registering a name and logging in yields a user key, but no access token, as no game
    // services account is involved yet.
    EXPECT_FALSE(Master()->userKey.empty());
    EXPECT_TRUE(Master()->accessToken.empty());

    // Emptied so that the later check proves the competition entry fetches a key itself and does
    // not keep the one from the plain login.
    Master()->userKey.clear();
    EnterCompetition("5", "2016");
    EXPECT_EQ(Player().gID, "player-1");
    EXPECT_EQ(Player().playerEmail, "player@example.com");
    // The fixture's date is December 2026 and the birth month is May 2016, which has already come
    // round this year: 2026 - 2016 = 10.
    EXPECT_EQ(Player().playerAge, 10);
    EXPECT_TRUE(Player().registerAsContestant);
    EXPECT_FALSE(Master()->accessToken.empty());
    EXPECT_FALSE(Master()->userKey.empty());
    const SaveData saved = SavedRecord();
    EXPECT_EQ(saved._gID, "player-1");
    EXPECT_EQ(saved._playerEmail, "player@example.com");
    EXPECT_EQ(saved._playerAge, 10);
    EXPECT_TRUE(saved._registerAsContestant);

    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntilMenu());
}

TEST_F(Login, ReturningPlayersLogInWithoutAQuestion) {
    ToLogin();
    RegisterName("Budi");
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntil([&] { return BirthDateForm() && PanelHidden(); }));
    EnterCompetition("5", "2016");

    // A contestant: the game services are connected again and the login carries the ID token.
    Reenter([&] {
        Master()->prevSceneName.clear();
        Master()->accessToken.clear();
        Master()->userKey.clear();
        // Signing out and clearing both credentials means that whatever is present at the menu was
        // obtained by this login.
        gpg->SignOut();
    });
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_TRUE(gpg->IsSignedIn());
    EXPECT_FALSE(Master()->accessToken.empty());
    EXPECT_FALSE(Master()->userKey.empty());

    // A user name without an e-mail: a plain login, and no access token without an account id.
    Reenter([&] {
        Master()->accessToken.clear();
        Master()->userKey.clear();
        Player().playerEmail.clear();
        Player().gID.clear();
        Player().registerAsContestant = false;
        Player().playerName = "Tono";
    });
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_TRUE(Master()->userKey.empty()) << "Tono is not registered on the server";
    // The server's refusal is logged and the player still gets to the menu, with the user key left
    // empty.
    EXPECT_TRUE(rt.log().Contains("DEBUG EROR 404: "));
}

TEST_F(Login, ANameTheServerKnowsGetsItsKeyWithoutAToken) {
    ToLogin();
    RegisterName("Tono");
    // The reload also does away with the open success panel. The stored name without an e-mail
    // then leads to a plain login, with no form or question.
    Reenter([&] {
        Master()->prevSceneName.clear();
        Master()->userKey.clear();
    });
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_FALSE(Master()->userKey.empty());
    EXPECT_TRUE(Master()->accessToken.empty());
    EXPECT_FALSE(gpg->IsSignedIn());
}

TEST_F(Login, UserNameErrorsKeepThePlayerOnTheForm) {
    ToLogin();
    ASSERT_TRUE(Press(kFormOK));
    ASSERT_TRUE(RunUntilPanel("Coba periksa kembali username mu"));
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntilFormsFree());
    EXPECT_TRUE(UserNameForm());

    RegisterName("Budi");
    // The server still knows "Budi" while the local name is gone, so the form opens again and the
    // same name is refused as taken.
    Reenter([&] { Player().playerName.clear(); });
    ASSERT_TRUE(Type(kUserNameInput, "Budi"));
    ASSERT_TRUE(Press(kFormOK));
    ASSERT_TRUE(RunUntilPanel("Username ini sudah terpakai")) << PanelText();
    // A refused name must not be stored, or the next start would take the player for a registered
    // one.
    EXPECT_TRUE(Player().playerName.empty());
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntilFormsFree());
    EXPECT_TRUE(UserNameForm());
}

TEST_F(Login, AServerOutOfReachIsReportedWithItsCode) {
    // Has to precede `ToLogin`: the services then get the address of a closed port. No HTTP answer
    // arrives, which is why the panel shows code 0.
    serverDown = true;
    ToLogin();
    ASSERT_TRUE(Type(kUserNameInput, "Budi"));
    ASSERT_TRUE(Press(kFormOK));
    ASSERT_TRUE(RunUntilPanel("Gagal mendaftarkan username \n ERROR: 0")) << PanelText();
    EXPECT_TRUE(Player().playerName.empty());
}

// One typed birth date and the panel it leads to. `age` is compared only in rows that expect the
// competition question, so the 0 in a rejected row means nothing, while for 6/2026 it is the
// expected age.
struct BirthCase {
    const char* month;
    const char* year;
    const char* message;
    int age;  ///< When accepted.
};

TEST_F(Login, EveryBirthDateCaseAgainstTheDateSet) {
    // Mid-June gives the table months on both sides of today. It is set before `ToLogin` because
    // the calendar takes its date when the services are built.
    now = engine::DateTime(2026, 6, 15, 9, 0);
    ToLogin();
    FromMainMenu();
    // The age is the difference in years, less one if the birth month is still ahead. For 2011
    // that is 15, so September gives 14 and is accepted, while March stays at 15 and is too old.
    // Year 1800 passes the date check and fails on age; 1799 already fails as a date.
    const BirthCase cases[] = {
        {"13", "2010", kDateMessage, 0},
        {"0", "2010", kDateMessage, 0},
        {"-1", "2010", kDateMessage, 0},
        {"5", "1799", kDateMessage, 0},
        {"7", "2026", kDateMessage, 0},    // next month
        {"1", "10000", kDateMessage, 0},   // past the calendar: the field holds 4 digits, "1000" stays
        {"abc", "2010", kDateMessage, 0},  // letters are dropped: an empty month
        {"", "2010", kDateMessage, 0},
        {"6", "2026", kCompetitionQuestion, 0},   // this month
        {"3", "2012", kCompetitionQuestion, 14},  // 14 years ago, earlier this year
        {"9", "2011", kCompetitionQuestion, 14},  // 15 years ago, later this year
        {"3", "2011", kTooOld, 0},                // 15 years ago, earlier this year
        {"1", "1800", kTooOld, 0},
    };
    // All cases share one loaded scene, so each must close its panel and end on the birth-date
    // form for the next. Typing replaces the text of the case before, otherwise the empty month
    // would not be empty.
    for (const BirthCase& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.year);
        ASSERT_TRUE(BirthDateForm());
        ASSERT_TRUE(Type(kMonthInput, c.month));
        ASSERT_TRUE(Type(kYearInput, c.year));
        ASSERT_TRUE(Press(kFormOK));
        ASSERT_TRUE(RunUntilPanel(c.message)) << PanelText();
        if (std::string(c.message) == kCompetitionQuestion) {
            // The age is already held by the manager while the question is open, before the player
            // agrees to anything.
            EXPECT_EQ(Manager()->userAge, c.age);
            EXPECT_TRUE(Shown(kPanelCancel));
            // Cancel returns to the birth-date form.
            ASSERT_TRUE(Press(kPanelCancel));
        } else {
            EXPECT_FALSE(Shown(kPanelCancel));
            ASSERT_TRUE(Press(kPanelOK));
        }
        ASSERT_TRUE(RunUntilFormsFree());
    }
    EXPECT_TRUE(BirthDateForm());
    // Cancelling each question must leave the game services unconnected; signing in belongs to the
    // OK answer.
    EXPECT_FALSE(gpg->IsSignedIn());
}

TEST(LoginBirthDate, TheFirstOfTheMonthAndTheDayOfTheYearDecideTheAge) {
    const engine::DateTime today(2026, 6, 15);
    // Calls the parser directly, without the input field's filtering. The day is taken as the 1st,
    // so on 15 June 2026 a birth in June 2012 counts as a full 14 years.
    const auto birth = LoginManagerBehaviour::ReadBirthDate("6", "2012", today);
    ASSERT_TRUE(birth);
    EXPECT_EQ(birth->date, engine::DateTime(2012, 6, 1));
    EXPECT_EQ(birth->age, 14);
    // Text the field would not let through must still be refused: a trailing space after the
    // digits, and a number too large for a 32-bit integer.
    EXPECT_FALSE(LoginManagerBehaviour::ReadBirthDate("6 ", "2012", today));
    EXPECT_FALSE(LoginManagerBehaviour::ReadBirthDate("99999999999", "2012", today));
}

TEST_F(Login, ComingFromTheMainMenuAlwaysStartsWithTheCompetitionForm) {
    ToLogin();
    // Without the menu as previous scene, these states lead to the user-name form, the old save
    // offer and an automatic login. The changes add up: the account id set by the second is still
    // there for the third.
    const std::function<void()> states[] = {
        [&] { Player().playerName.clear(); },
        [&] { Player().gID = "player-1"; },
        [&] {
            Player().playerName = "Budi";
            Player().playerEmail = "player@example.com";
        },
    };
    for (const auto& state : states) {
        Reenter([&] {
            state();
            Master()->prevSceneName = "MainMenu_Scene";
        });
        EXPECT_TRUE(BirthDateForm());
        EXPECT_TRUE(PanelHidden());
        // No request on its way shows that the automatic login did not start behind the form.
        EXPECT_EQ(http->PendingCount(), 0u);
    }
}

TEST_F(Login, SkipGoesToTheMenuOnlyWithAUserName) {
    ToLogin();
    FromMainMenu();
    ASSERT_TRUE(Press(kSkip));
    // That nothing happens cannot be waited for, so a fixed number of frames gives an unwanted
    // scene change time to show.
    Frames(10);
    EXPECT_EQ(rt.activeScene().name, "Login_Scene");
    EXPECT_TRUE(BirthDateForm());

    Reenter([&] {
        Player().playerName = "Budi";
        Master()->prevSceneName = "MainMenu_Scene";
    });
    ASSERT_TRUE(Press(kSkip));
    ASSERT_TRUE(RunUntilMenu());
}

TEST_F(Login, CancelOnTheOldSaveOfferReturnsToTheUserNameForm) {
    ToLogin();
    // An account id without a user name is what brings up the offer to load the old save.
    Reenter([&] { Player().gID = "player-1"; });
    ASSERT_TRUE(RunUntilPanel(kOffer)) << PanelText();
    EXPECT_TRUE(Shown(kPanelCancel));
    ASSERT_TRUE(Press(kPanelCancel));
    ASSERT_TRUE(RunUntilFormsFree());
    EXPECT_TRUE(UserNameForm());
}

TEST_F(Login, TheOldSaveLoadsAndLeadsToTheMenu) {
    // Writing the slot installs the services, so knobs have to be set before this call. It signs
    // out at the end, which leaves the login scene to connect by itself.
    PutCloudSave("Sari");
    ToLogin();
    Reenter([&] { Player().gID = "player-1"; });
    ASSERT_TRUE(RunUntilPanel(kOffer)) << PanelText();
    ASSERT_TRUE(Press(kPanelOK));
    // No frame runs between the press and this check, so the text must change within the press
    // itself.
    EXPECT_EQ(PanelText(), "Memuat data permainan dari Google Play Game");
    ASSERT_TRUE(RunUntilMenu());
    EXPECT_EQ(Player().playerName, "Sari");
}

// A save that yields no user name. A null `message` means the user-name form returns without an
// error panel in between.
struct CloudCase {
    const char* name;
    bool brokenSlot;  ///< Otherwise the slot was never written: a save without a user name.
    const char* message;
};

class LoginCloud : public Login, public ::testing::WithParamInterface<CloudCase> {};

TEST_P(LoginCloud, AnOldSaveWithoutAUserNameAsksForOne) {
    ToLogin();
    if (GetParam().brokenSlot) {
        // The folder name is the id of the fixture's default account; the unreadable metadata must
        // be in place before the scene opens the slot.
        std::filesystem::create_directories(gpg->SlotsFolder() / "player-1");
        ASSERT_TRUE(engine::WriteFileAtomic((gpg->SlotsFolder() / "player-1" / "gdt.meta").string(),
                                            std::string("not metadata")));
    }
    Reenter([&] { Player().gID = "player-1"; });
    ASSERT_TRUE(RunUntilPanel(kOffer)) << PanelText();
    ASSERT_TRUE(Press(kPanelOK));
    if (GetParam().message) {
        ASSERT_TRUE(RunUntilPanel(GetParam().message)) << PanelText();
        ASSERT_TRUE(Press(kPanelOK));
    }
    ASSERT_TRUE(RunUntilFormsFree());
    EXPECT_TRUE(UserNameForm());
    EXPECT_EQ(rt.activeScene().name, "Login_Scene");
}

INSTANTIATE_TEST_SUITE_P(Slots, LoginCloud,
                         ::testing::Values(CloudCase{"Broken", true,
                                                     "Gagal memuat data permainan dari Google Play Game"},
                                           CloudCase{"NeverWritten", false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignInCase {
    engine::SignInStatus status;
    const char* code;
};

TEST_F(Login, EachSignInFailureShowsItsCode) {
    ToLogin();
    for (const SignInCase c :
         {SignInCase{engine::SignInStatus::DeveloperError, "EG04"},
          SignInCase{engine::SignInStatus::NetworkError, "EG02"},
          SignInCase{engine::SignInStatus::InternalError, "EG03"}, SignInCase{engine::SignInStatus::Failed, "EG01"},
          SignInCase{engine::SignInStatus::Other, "EG99"}}) {
        SCOPED_TRACE(c.code);
        // Set before the reload because a stored account id makes the scene sign in as it starts,
        // with no press from the player.
        gpg->SetSignInOutcome(c.status);
        Reenter([&] { Player().gID = "player-1"; });
        ASSERT_TRUE(RunUntilPanel(std::string("Gagal terhubung dengan server Google Play Games \n \n CODE: ") + c.code))
            << PanelText();
        // A failed sign-in can just be acknowledged; the panel offers no choice.
        EXPECT_FALSE(Shown(kPanelCancel));
    }
    EXPECT_TRUE(rt.log().Contains("DEBUG: "));
}

// One way for the competition entry to fail. `registerName` decides whether the server knows the
// name that the player data holds.
struct EntryCase {
    const char* name;
    const char* tokenSecret;  ///< Empty: the game services issue no ID token.
    bool registerName;
    const char* message;
};

class LoginEntry : public Login, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LoginEntry, AFailedEntryKeepsThePlayerOnTheBirthDateForm) {
    // Changes the secret on the game services' side alone; the server keeps `kTokenSecret`. It is
    // copied when the services are built, so it comes before `ToLogin`.
    tokenSecret = GetParam().tokenSecret;
    ToLogin();
    if (GetParam().registerName) RegisterName("Budi");
    Reenter([&] {
        // Set in both cases, so the unregistered one enters with a name that exists only on the
        // device.
        Player().playerName = "Budi";
        Master()->prevSceneName = "MainMenu_Scene";
    });
    ASSERT_TRUE(Type(kMonthInput, "5"));
    ASSERT_TRUE(Type(kYearInput, "2016"));
    ASSERT_TRUE(Press(kFormOK));
    ASSERT_TRUE(RunUntilPanel(kCompetitionQuestion));
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntilPanel(GetParam().message)) << PanelText();
    // A failed entry must leave no trace of a contestant, since a stored account id would change
    // what the next start does.
    EXPECT_TRUE(Player().gID.empty());
    EXPECT_FALSE(Player().registerAsContestant);
    ASSERT_TRUE(Press(kPanelOK));
    ASSERT_TRUE(RunUntilFormsFree());
    EXPECT_TRUE(BirthDateForm());
}

// The first case fails for want of an ID token although the name is registered. The second has a
// matching secret, so the unknown name alone causes the failure.
INSTANTIATE_TEST_SUITE_P(Entries, LoginEntry,
                         ::testing::Values(EntryCase{"NoIdToken", "", true,
                                                     "Gagal melakukan pendaftaran \n \n CODE: ER01"},
                                           EntryCase{"UnknownName", kTokenSecret, false, "Gagal melakukan Registrasi"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexor::testing
