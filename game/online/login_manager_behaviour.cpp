/*
 * Runs the login scene: picking a user name, entering the competition, signing in to the game
 * services and loading a cloud save. Start chooses the first form or routine from the loaded
 * progress. From then on the buttons start coroutines that report through one info panel, and
 * `infoWindowState` remembers what that panel's buttons do next. The user id, token, birth date
 * and age are kept in members between steps, so the steps depend on their order. Most routes end
 * in ToMainMenu, which needs a user name.
 */
#include "game/online/login_manager_behaviour.h"

#include <charconv>
#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/device.h"
#include "engine/services/game_services.h"
#include "engine/ui/ui_input_field.h"
#include "engine/web/http_operation.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/online/json_respon.h"
#include "game/online/register_info_panel_behaviour.h"
#include "game/online/server_api.h"
#include "game/online/start_up_manager.h"
#include "game/progress/player_data.h"

namespace vexor {

namespace {

/// What the panel's buttons do for a message that only needs closing.
constexpr int kStateClose = 0;
// Set once a new user name is registered: OK runs LoginToGame(true), which goes on to the birth
// date form when the login is answered.
constexpr int kStateLogInWithOffer = 1;
// Set once the birth date is accepted: OK connects the game services and enters, cancel goes back
// to the birth date form.
constexpr int kStateEnterCompetition = 2;
// OK loads the cloud save, cancel falls back to choosing a user name.
constexpr int kStateLoadCloudSave = 3;
// Set after a completed competition entry, when nothing is left to do in this scene.
constexpr int kStateToMainMenu = 4;

/// Steps after the game services are connected.
constexpr int kStepEnterCompetition = 0;
// Asks first; the loading itself waits for the panel's OK.
constexpr int kStepOfferCloudSave = 1;
// Reached through the default case of the switch in ConnectAndGo.
constexpr int kStepLogIn = 2;

/// A failed request's body is logged only this far: it is a reason, not a document.
constexpr std::size_t kLoggedBodyChars = 300;

// The whole text must be the number: "07" gives 7, while "7 ", "+7" and an empty text give
// nothing.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

std::string SignInCode(engine::SignInStatus status) {
    switch (status) {
        case engine::SignInStatus::DeveloperError:
            return "EG04";
        case engine::SignInStatus::NetworkError:
            return "EG02";
        case engine::SignInStatus::InternalError:
            return "EG03";
        case engine::SignInStatus::Failed:
            return "EG01";
        // This code also makes ConnectAndGo log the status, since the code alone does not tell
        // which one it was.
        default:
            return "EG99";
    }
}

const char kDateMessage[] = "Coba periksa kembali Bulan dan Tahun lahir mu";

}  // namespace

ParseResult<LoginManagerBehaviour::BirthDate> LoginManagerBehaviour::ReadBirthDate(const std::string& month,
                                                                                   const std::string& year,
                                                                                   engine::DateTime today) {
    const auto m = WholeNumber(month);
    const auto y = WholeNumber(year);
    if (!m || !y) return ParseResult<BirthDate>::Fail("the month and the year must be whole numbers");
    if (*m < 1 || *m > 12) return ParseResult<BirthDate>::Fail("the month must be 1 to 12");
    if (*y < kMinBirthYear) return ParseResult<BirthDate>::Fail("the year must be 1800 or later");
    // Just a month and a year are asked for, so the first day stands for the month. With today at
    // 15 March 2020, month 3 of 2020 passes and month 4 fails. A year that cannot form a date ends
    // in the same failure.
    const auto date = engine::DateTime::TryCreate(*y, *m, 1);
    if (!date || *date > today) return ParseResult<BirthDate>::Fail("the birth month lies in the future");
    BirthDate birth;
    birth.date = *date;
    birth.age = today.Year() - date->Year();
    if (today.DayOfYear() < date->DayOfYear()) --birth.age;
    return ParseResult<BirthDate>::Ok(birth);
}

void LoginManagerBehaviour::Awake() {
    // Start may go straight to signing in, so the services are configured here.
    StartUpManager::ConfigureGameServices(runtime());
}

void LoginManagerBehaviour::OnEnable() {
    if (auto* device = runtime().FindService<engine::Device>()) device->SetNeverSleep(true);
    HideForms();
    auto& center = DvNotificationCenter::instance();
    // OnDisable removes the same pairs of method and message; a handler added here needs its
    // counterpart there.
    center.AddObserver(DvHandler::Of<&LoginManagerBehaviour::OnDataInitReady>(this), DvMessageCenter::DATA_INIT_READY);
    center.AddObserver(DvHandler::Of<&LoginManagerBehaviour::OnFirstLoadDone>(this),
                       DvMessageCenter::FIRST_LOAD_GPG_DONE);
}

void LoginManagerBehaviour::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&LoginManagerBehaviour::OnDataInitReady>(this),
                          DvMessageCenter::DATA_INIT_READY);
    center.RemoveObserver(DvHandler::Of<&LoginManagerBehaviour::OnFirstLoadDone>(this),
                          DvMessageCenter::FIRST_LOAD_GPG_DONE);
}

void LoginManagerBehaviour::Start() {
    // The scene's curtain opens on the forms.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, DvPayload(1));
    GameMaster* master = GameMaster::instance;
    const PlayerData* player = Player();
    if (!master || !player)
        runtime().log().Error("LoginManagerBehaviour: the progress is not loaded; asking for a new user name");
    // Both flags are false without a player, so the branches below that use `player` directly are
    // reached only when there is one.
    const bool hasName = player && !player->playerName.empty();
    const bool hasGid = player && !player->gID.empty();
    // Tested first: coming from the main menu leads to the competition form whatever the progress
    // holds.
    if (master && master->prevSceneName == "MainMenu_Scene") {
        ShowBirthDateForm();
    } else if (!hasName && !hasGid) {
        ShowUserNameForm();
    } else if (!hasName) {
        // An id without a name: the player has an account, so the cloud save is offered before a
        // new name is asked for.
        ConnectGameServices(kStepOfferCloudSave);
    } else if (player->playerEmail.empty()) {
        // A name without an email logs in directly, with no sign-in to the game services first.
        StartRoutine(LoginToGame(false), "LoginToGame");
    } else {
        // With an email on record the services are connected first, so that the login can carry a
        // fresh token.
        ConnectGameServices(kStepLogIn);
    }
}

// ---- forms

void LoginManagerBehaviour::HideForms() {
    for (engine::GameObject* part : {registerUserNameWindow, registerAgeWindow, OKButton, LewatiButton})
        if (part) part->SetActive(false);
}

void LoginManagerBehaviour::ShowUserNameForm() {
    HideForms();
    // ButtonOK serves both forms, and this flag tells it which one is showing.
    onRegisterCompetition = false;
    if (registerUserNameWindow) registerUserNameWindow->SetActive(true);
    if (OKButton) OKButton->SetActive(true);
}

void LoginManagerBehaviour::ShowBirthDateForm() {
    // Hiding the parts first clears whatever the other form left visible; the skip button belongs
    // to this form alone.
    HideForms();
    onRegisterCompetition = true;
    if (registerAgeWindow) registerAgeWindow->SetActive(true);
    if (LewatiButton) LewatiButton->SetActive(true);
    if (OKButton) OKButton->SetActive(true);
}

void LoginManagerBehaviour::Panel(std::string text, int buttons, int state) {
    // A message without buttons is a progress note and leaves the state alone; the callers pass
    // the current state for it. A message with buttons decides what they will do.
    if (buttons > 0) infoWindowState = state;
    if (!regInfoPanel) {
        runtime().log().Error("LoginManagerBehaviour: no info panel for \"" + text + "\"");
        return;
    }
    regInfoPanel->SetInfo(std::move(text), buttons);
    regInfoPanel->OpenInfo();
}

namespace {
bool PanelBusy(const RegisterInfoPanelBehaviour* panel) {
    // False without a panel, so the forms still work then, and the info buttons return before they
    // use the null pointer.
    return panel && panel->IsOpenOrOpening();
}
}  // namespace

void LoginManagerBehaviour::ButtonOK() {
    // The panel covers the forms: while it is up they take no answer.
    if (PanelBusy(regInfoPanel)) return;
    if (onRegisterCompetition) {
        CheckBirthDate();
        return;
    }
    // Without an input field the name counts as empty and gets the same message.
    const std::string name = userNameInput ? userNameInput->text() : std::string();
    if (name.empty()) {
        Panel("Coba periksa kembali username mu", 1, kStateClose);
        return;
    }
    StartRoutine(RegisterUserName(name), "RegisterUserName");
}

void LoginManagerBehaviour::ButtonLewati() {
    if (PanelBusy(regInfoPanel)) return;
    ToMainMenu();
}

void LoginManagerBehaviour::ButtonInfoOK() {
    if (!PanelBusy(regInfoPanel)) return;
    switch (infoWindowState) {
        case kStateLogInWithOffer:
            // Closed before the routine starts, because the routine opens the panel again with its
            // own message.
            regInfoPanel->CloseInfo();
            StartRoutine(LoginToGame(true), "LoginToGame");
            break;
        case kStateEnterCompetition:
            // The panel stays open here and for the cloud save; the routine's first message
            // replaces the question.
            ConnectGameServices(kStepEnterCompetition);
            break;
        case kStateLoadCloudSave:
            StartRoutine(LoadCloudSave(), "LoadCloudSave");
            break;
        case kStateToMainMenu:
            ToMainMenu();
            break;
        default:
            regInfoPanel->CloseInfo();
            break;
    }
}

void LoginManagerBehaviour::ButtonInfoCancel() {
    if (!PanelBusy(regInfoPanel)) return;
    regInfoPanel->CloseInfo();
    // The state outlives the closing of the panel. For the two questions that offer a cancel, the
    // player lands on the form that fits; other states just close.
    if (infoWindowState == kStateEnterCompetition)
        ShowBirthDateForm();
    else if (infoWindowState == kStateLoadCloudSave)
        ShowUserNameForm();
}

void LoginManagerBehaviour::ToMainMenu() {
    GameMaster* master = GameMaster::instance;
    const PlayerData* player = Player();
    // Without a user name the player stays in this scene.
    if (!master || !player || player->playerName.empty()) return;
    master->nextSceneName = "MainMenu_Scene";
    runtime().LoadScene("Loading_Scene");
}

void LoginManagerBehaviour::CheckBirthDate() {
    const auto* calendar = runtime().FindService<engine::Calendar>();
    // The machine's own date stands in when the runtime has no calendar service.
    const engine::DateTime today = calendar ? calendar->Today() : engine::Calendar::MachineNow().Date();
    const auto birth = ReadBirthDate(monthInput ? monthInput->text() : std::string(),
                                     yearInput ? yearInput->text() : std::string(), today);
    if (!birth) {
        Panel(kDateMessage, 1, kStateClose);
        return;
    }
    if (birth->age > kMaxAge) {
        Panel("Maaf, Kompetisi hanya dapat diikuti oleh anak berusia di bawah 14 tahun", 1, kStateClose);
        return;
    }
    // Kept for RegisterCompetition, which runs after the panel's OK: it sends the date and stores
    // the age in the progress.
    tempBirthDate = birth->date;
    userAge = birth->age;
    Panel(
        "Untuk mengikuti kompetisi, kamu harus menghubungkan akun mu dengan Google Play Games. \n "
        "Hubungkan sekarang?",
        2, kStateEnterCompetition);
}

// ---- server and services

engine::GameServices* LoginManagerBehaviour::Services() const {
    return runtime().FindService<engine::GameServices>();
}

PlayerData* LoginManagerBehaviour::Player() const {
    return GameMaster::instance ? GameMaster::instance->playerData.get() : nullptr;
}

int LoginManagerBehaviour::AppVersion() const {
    return GameMaster::instance ? GameMaster::instance->appVersion : 0;
}

namespace {
/// Sends `form`, or answers null when there is no server client (then the request counts as failed, code 0).
std::shared_ptr<engine::HttpOperation> Send(engine::Runtime& runtime, engine::FormFields form) {
    auto* api = runtime.FindService<ServerApi>();
    if (!api) {
        runtime.log().Error("LoginManagerBehaviour: the runtime has no server client");
        return nullptr;
    }
    return api->Post(std::move(form));
}
}  // namespace

// True means that a message is up and the caller must stop. False guarantees a non-null,
// successful `op`, so callers may read its body without another test. A 422 shows `refused` as it
// is; another code is appended to `failed`, as in "ERROR: 500", with 0 when nothing could be sent.
bool LoginManagerBehaviour::ShowedRefusal(const engine::HttpOperation* op, const char* refused, const char* failed) {
    if (op && op->Succeeded()) return false;
    const int code = op ? op->statusCode() : 0;
    Panel(code == 422 ? std::string(refused) : failed + std::to_string(code), 1, kStateClose);
    return true;
}

// `name` is taken by value because the coroutine outlives the button handler that passed it; a
// reference would dangle after the first wait.
engine::Routine LoginManagerBehaviour::RegisterUserName(std::string name) {
    userName = name;
    co_await engine::NextFrame{};
    Panel("Mendaftarkan " + name, 0, infoWindowState);
    auto op = Send(runtime(), RegisterUserNameForm(name, AppVersion()));
    if (op) co_await engine::WaitForOperation(op);
    if (ShowedRefusal(op.get(), "Username ini sudah terpakai", "Gagal mendaftarkan username \n ERROR: ")) co_return;
    // Looked up after the wait, not before, so that no pointer is carried across it. A non-null
    // player also implies a GameMaster instance, which the save relies on.
    if (PlayerData* player = Player()) {
        // Stored before the success message, because the login that its OK starts takes the name
        // from the progress.
        player->playerName = name;
        GameMaster::instance->SavePlayerData();
    } else {
        runtime().log().Error("LoginManagerBehaviour: the progress is not loaded; the user name is not kept");
    }
    Panel("Registrasi username '" + name + "'telah Berhasil", 1, kStateLogInWithOffer);
}

void LoginManagerBehaviour::ConnectGameServices(int nextStep) {
    StartRoutine(ConnectAndGo(nextStep), "ConnectGameServices");
}

// Makes sure of a signed-in account, then goes on to `nextStep`. A failure ends in a closing
// message with a code, and the step does not run.
engine::Routine LoginManagerBehaviour::ConnectAndGo(int nextStep) {
    Panel("Menghubungi server Google Play Games", 0, infoWindowState);
    engine::GameServices* services = Services();
    if (!services) {
        runtime().log().Error("DEBUG: the runtime has no game services");
        Panel("Gagal terhubung dengan server Google Play Games \n \n CODE: EG99", 1, kStateClose);
        co_return;
    }
    // An account that is already signed in skips the interactive sign-in.
    if (!services->IsSignedIn()) {
        auto op = services->SignInInteractive({});
        co_await engine::WaitForOperation(op);
        const engine::SignInStatus status = op->result();
        if (status != engine::SignInStatus::Success) {
            const std::string code = SignInCode(status);
            if (code == "EG99") runtime().log().Info(std::string("DEBUG: ") + engine::ToString(status));
            Panel("Gagal terhubung dengan server Google Play Games \n \n CODE: " + code, 1, kStateClose);
            co_return;
        }
    }
    switch (nextStep) {
        case kStepEnterCompetition:
            co_await RegisterCompetition();
            break;
        case kStepOfferCloudSave:
            Panel("Data permain untuk " + Services()->AccountDisplayName() + " ditemukan. Muat data pemain ini?", 2,
                  kStateLoadCloudSave);
            break;
        default:
            co_await TakeTokenAndLogIn();
            break;
    }
}

// Refreshes `userToken` where it can and logs in regardless. A failed sign-in leaves the token as
// it was and does not stop the login.
engine::Routine LoginManagerBehaviour::TakeTokenAndLogIn() {
    engine::GameServices* services = Services();
    if (services && services->IsSignedIn()) {
        userToken = services->IdToken();
    } else if (services) {
        auto op = services->SignIn({});
        co_await engine::WaitForOperation(op);
        // The token is read after the sign-in has succeeded.
        if (op->result() == engine::SignInStatus::Success) userToken = Services()->IdToken();
    }
    co_await LoginToGame(false);
}

// Sends the entry in three stages: collect the id, token and name, post them with the birth date
// from CheckBirthDate, then store the answer. ER01 means that the id or token was missing before
// sending, ER02 that the answer could not be used.
engine::Routine LoginManagerBehaviour::RegisterCompetition() {
    engine::GameServices* services = Services();
    userGid = services ? services->AccountPlayerId() : std::string();
    userToken = services ? services->IdToken() : std::string();
    const PlayerData* player = Player();
    userName = player ? player->playerName : std::string();
    co_await engine::WaitForRealSeconds(1);
    if (userGid.empty() || userToken.empty()) {
        Panel("Gagal melakukan pendaftaran \n \n CODE: ER01", 1, kStateClose);
        co_return;
    }
    Panel("Melakukan pendaftaran kompetisi", 0, infoWindowState);
    co_await engine::WaitForRealSeconds(1);
    auto op = Send(runtime(), RegisterCompetitionForm(userGid, userName, userToken, tempBirthDate, AppVersion()));
    if (op) co_await engine::WaitForOperation(op);
    if (ShowedRefusal(op.get(), "Gagal melakukan Registrasi", "Gagal melakukan Registrasi \n ERROR: ")) co_return;
    // Fetched again, since the pointer taken at the top dates from before the waits.
    GameMaster* master = GameMaster::instance;
    PlayerData* entered = Player();
    const auto answer = JsonRespon::Parse(op->body());
    // ShowedRefusal let the request through, so a failure here is about the content of the answer,
    // not about the transfer.
    if (!answer) runtime().log().Error("competition entry: unreadable answer: " + answer.error());
    if (!master || !entered || !answer) {
        Panel("Gagal melakukan pendaftaran \n \n CODE: ER02", 1, kStateClose);
        co_return;
    }
    master->accessToken = answer->data.access_token;
    master->userKey = answer->data.user_key;
    entered->gID = userGid;
    entered->playerAge = userAge;
    entered->playerEmail = answer->data.user_email;
    // Parse accepts an answer with absent fields and leaves them empty, so the two that an entry
    // cannot do without are checked here. The contestant flag and the save come after this test.
    if (master->accessToken.empty() || entered->playerEmail.empty()) {
        Panel("Gagal melakukan pendaftaran \n \n CODE: ER02", 1, kStateClose);
        co_return;
    }
    entered->registerAsContestant = true;
    master->SavePlayerData();
    Panel("Registrasi kompetisi telah berhasil dengan Email \n <size=+10>" + entered->playerEmail +
              "</size>\n \n Kompetisi dan perhitungan score akan dimulai \n pada bulan Oktober 2020",
          1, kStateToMainMenu);
}

// `registation` is true right after a user name was registered; the login then leads to the birth
// date form instead of the main menu.
engine::Routine LoginManagerBehaviour::LoginToGame(bool registation) {
    Panel("Mengecek user data", 0, infoWindowState);
    co_await engine::NextFrame{};
    const PlayerData* player = Player();
    // Copied before the wait, so the later test on `gid` is about what was actually sent.
    const std::string name = player ? player->playerName : std::string();
    const std::string gid = player ? player->gID : std::string();
    auto op = Send(runtime(), LoginForm(name, gid, AppVersion(), userToken));
    if (op) co_await engine::WaitForOperation(op);
    // Stays empty for a missing client, a failed request and an unreadable body alike, so the
    // three share one way out below.
    std::optional<JsonRespon> answer;
    if (op && op->Succeeded()) {
        auto parsed = JsonRespon::Parse(op->body());
        if (parsed)
            answer = std::move(parsed.value());
        else
            runtime().log().Error("login: unreadable answer: " + parsed.error());
    }
    GameMaster* master = GameMaster::instance;
    if (!answer || !master) {
        if (op && !op->Succeeded())
            runtime().log().Info("DEBUG EROR " + std::to_string(op->statusCode()) + ": " +
                                 op->body().substr(0, kLoggedBodyChars));
        // A failed login does not keep a named player out of the game; the stored keys are left
        // unchanged.
        ToMainMenu();
        co_return;
    }
    master->userKey = answer->data.user_key;
    // The access token is taken over only when the login was made with an id.
    if (!gid.empty()) master->accessToken = answer->data.access_token;
    if (registation) {
        ShowBirthDateForm();
        // The progress note has no buttons, so the player could not close it.
        if (regInfoPanel) regInfoPanel->CloseInfo();
    } else {
        ToMainMenu();
    }
}

engine::Routine LoginManagerBehaviour::LoadCloudSave() {
    Panel("Memuat data permainan dari Google Play Game", 0, infoWindowState);
    GameMaster* master = GameMaster::instance;
    // -1 means still waiting, 0 failed and 1 loaded. This and the waiting flag are set before the
    // download starts, so an answer that comes during the call is not lost.
    cloudLoadAnswer_ = -1;
    if (master && master->saveManager) {
        waitingCloudLoad_ = true;
        master->TryDownloadSaveFromGPG();
        // OnFirstLoadDone changes the value and so ends this wait.
        co_await engine::WaitUntil([this] { return cloudLoadAnswer_ != -1; });
        waitingCloudLoad_ = false;
    } else {
        runtime().log().Error("LoginManagerBehaviour: no save manager to load the cloud save with");
        cloudLoadAnswer_ = 0;
    }
    if (cloudLoadAnswer_ == 1 && GameMaster::instance) {
        // Set before the load, because OnDataInitReady reads it to tell this reload from other
        // ones. The routine ends here and that handler picks the next screen.
        reloadedFromCloud_ = true;
        GameMaster::instance->LoadPlayerData();
        co_return;
    }
    Panel("Gagal memuat data permainan dari Google Play Game", 1, kStateClose);
    ShowUserNameForm();
}

void LoginManagerBehaviour::OnFirstLoadDone(DvSender, const DvPayload& e) {
    // The message matters only while LoadCloudSave is waiting.
    if (!waitingCloudLoad_) return;
    // A payload that holds no such integer counts as a failure, as does a value other than 1.
    cloudLoadAnswer_ = e.ValueOr<std::int32_t>(0) == 1 ? 1 : 0;
}

void LoginManagerBehaviour::OnDataInitReady(DvSender, const DvPayload&) {
    const PlayerData* player = Player();
    if (player && !player->playerName.empty()) {
        // A loaded name is enough to leave, whether it came from the cloud or not.
        ToMainMenu();
    } else if (reloadedFromCloud_) {
        // The cloud save holds no user name: the player picks one now.
        if (regInfoPanel) regInfoPanel->CloseInfo();
        ShowUserNameForm();
    }
    // Cleared in either case, so that a later ready message is not taken for a cloud reload.
    reloadedFromCloud_ = false;
}

}  // namespace vexor
