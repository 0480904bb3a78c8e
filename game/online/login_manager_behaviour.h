#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/platform/date_time.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/online/parse_result.h"

namespace engine {
class GameObject;
class GameServices;
class HttpOperation;
class UIInputField;
}  // namespace engine

namespace vexor {

class GameMaster;
class PlayerData;
class RegisterInfoPanelBehaviour;

/// The login scene's controller: registers a user name with the promoter's server, enters the player for the
/// competition (birth month and year, game-services account), offers an earlier cloud save when the account is
/// known, logs in for the server keys and goes on to the main menu. Its questions and messages go to the
/// scene's `RegisterInfoPanelBehaviour`; `infoWindowState` says what the panel's buttons do:
/// 0 OK closes; 1 OK closes and logs in with the competition offer; 2 OK connects the game services and enters
/// the competition, Cancel returns to the birth-date form; 3 OK loads the earlier cloud save, Cancel returns to the
/// user-name form; 4 OK goes to the main menu.
///
/// While the panel is shown the forms take no input; the panel's buttons act only while it is open or opening.
/// Every request runs in a routine of this component, so nothing reaches it once the scene is gone.
class LoginManagerBehaviour : public engine::Component {
public:
    // Configured parts.
    engine::GameObject* registerUserNameWindow = nullptr;
    engine::UIInputField* userNameInput = nullptr;
    engine::GameObject* registerAgeWindow = nullptr;
    engine::UIInputField* monthInput = nullptr;
    engine::UIInputField* yearInput = nullptr;
    engine::GameObject* OKButton = nullptr;
    engine::GameObject* LewatiButton = nullptr;
    RegisterInfoPanelBehaviour* regInfoPanel = nullptr;

    // State.
    bool onRegisterCompetition = false;  ///< The birth-date form is the current form.
    std::string userName;
    engine::DateTime tempBirthDate;
    int userAge = 0;
    std::string userToken;  ///< A credential: never logged.
    std::string userGid;
    int infoWindowState = 0;

    /// The oldest accepted age for the competition.
    static constexpr int kMaxAge = 14;
    static constexpr int kMinBirthYear = 1800;

    // Button handlers.
    void ButtonOK();
    void ButtonLewati();
    void ButtonInfoOK();
    void ButtonInfoCancel();

    /// Goes to the main menu through the loading scene, only when the player has a user name.
    void ToMainMenu();

    /// The birth date (first day of the month) and age from the form's texts at `today`, or why not: a month or
    /// year that is not a whole number, a month outside 1 to 12, a year before 1800 or a month in the future.
    struct BirthDate {
        engine::DateTime date;
        int age = 0;
    };
    static ParseResult<BirthDate> ReadBirthDate(const std::string& month, const std::string& year,
                                                engine::DateTime today);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void HideForms();
    void ShowUserNameForm();
    void ShowBirthDateForm();
    void Panel(std::string text, int buttons, int state);
    void ConnectGameServices(int nextStep);
    void CheckBirthDate();
    /// A failed registration: `refused` for a 422 answer, else `failed` + the code (0 without an answer); answers
    /// whether it failed.
    bool ShowedRefusal(const engine::HttpOperation* op, const char* refused, const char* failed);

    engine::Routine RegisterUserName(std::string name);
    engine::Routine ConnectAndGo(int nextStep);
    engine::Routine TakeTokenAndLogIn();
    engine::Routine RegisterCompetition();
    engine::Routine LoginToGame(bool registation);
    engine::Routine LoadCloudSave();

    void OnDataInitReady(DvSender sender, const DvPayload& e);
    void OnFirstLoadDone(DvSender sender, const DvPayload& e);

    engine::GameServices* Services() const;
    PlayerData* Player() const;
    int AppVersion() const;

    /// The cloud download's answer while the old save is being loaded: -1 waiting, else the payload.
    int cloudLoadAnswer_ = -1;
    bool waitingCloudLoad_ = false;
    /// A cloud save was loaded: its DATA_INIT_READY decides what comes next.
    bool reloadedFromCloud_ = false;
};

}  // namespace vexor
