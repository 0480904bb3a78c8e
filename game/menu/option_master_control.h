#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/menu/control_binding.h"
#include "game/menu/maker_sequence.h"

namespace engine {
class GameObject;
class Runtime;
class UIButton;
class UIText;
}  // namespace engine

namespace vexor {

class MasterPanelControl;

/// The options panel of the main menu: registration info, the promotion's web site, and the hidden ten-press
/// sequence that switches maker mode on.
///
/// - When its scene starts: `masterPanel` hidden; in maker mode `dravimoorPanel` shown and `magicButtonPanel`
///   hidden, otherwise the reverse. Then the registration button is bound: without an access token it posts
///   UIBUTTON_GAMEPARAM_SELECT with no payload (the menu goes to the login); with one, `registerInfo` shows the
///   player's e-mail and user name and the button shows `infoRegisterWindow`.
/// - When enabled it posts ENCLOSURE_STATE_UPDATE 1 (the curtain opens).
/// - Hidden sequence (`ButtonUP` ... `ButtonDONE`): idle, only the sequence's first press starts it (state 1,
///   2 seconds); in it, the next expected press moves it on and gives 2 seconds again, any other press ends it
///   ("SEQ FAILED"); a countdown takes a second off every second and ends it at 0 ("SEQ FAILED"). The tenth
///   press switches maker mode on for the rest of the run and shows the maker panel. Every press logs "SEQ " and
///   the state before it, every accepted one "->" and the new state. An unusable `sequence` refuses every press
///   (logged once).
class OptionMasterControl : public engine::Component {
public:
    static constexpr int kPressSeconds = 2;
    static constexpr const char* kCountdownRoutine = "MakerSequence";

    // Configured.
    engine::GameObject* dravimoorPanel = nullptr;
    MasterPanelControl* masterPanel = nullptr;
    engine::GameObject* magicButtonPanel = nullptr;
    engine::UIButton* regisButton = nullptr;
    engine::GameObject* infoRegisterWindow = nullptr;
    engine::UIText* registerInfo = nullptr;
    /// The promotion's web site, from the game's settings.
    std::string websiteUrl;
    /// The presses that switch maker mode on; the build's setting unless a scene sets another.
    std::optional<MakerSequence> sequence = MakerSequence::Builtin();

    // State.
    bool inSequence = false;
    int sequenceState = 0;
    int cheatTiming = 0;

    void ButtonUP() { Press(MakerPress::UP); }
    void ButtonDOWN() { Press(MakerPress::DOWN); }
    void ButtonLEFT() { Press(MakerPress::LEFT); }
    void ButtonRIGHT() { Press(MakerPress::RIGHT); }
    void ButtonDONE() { Press(MakerPress::DONE); }
    void Press(MakerPress press);

    void OpenMasterPanel();
    void CloseInfoWindow();
    void OpenWebsite();

    /// Builds the standard options tree under `parent` (null: a root) and answers its behaviour, wired to its parts
    /// (each button bound to its operation):
    /// "Options" holding "RegisterButton", "RegisterWindow" (hidden) with "Text" and "Close", "WebsiteButton",
    /// "MagicButtons" with "Up", "Down", "Left", "Right" and "Done", "MakerPanel" with "OpenMasterPanel", and
    /// "MasterPanel" with "Tabs/Kivets" and "Tabs/Maps" (toggles of tab pages 0 and 1), "Close", and the pages
    /// "Kivets" ("UnlockAll", "RefillEnergy", "ResetAll") and "Maps" ("UnlockAll", "UnlockAllGym", "ResetEnergy",
    /// "ResetAll").
    static OptionMasterControl* Build(engine::Runtime& runtime, engine::GameObject* parent, std::string websiteUrl);

    /// The registration text for an e-mail and a user name.
    static std::string RegisterInfoText(const std::string& email, const std::string& userName);

protected:
    void OnEnable() override;
    void Start() override;

private:
    engine::Routine Countdown();
    void EndSequence();
    void SwitchOnMakerMode();
    void OnRegisterClick();

    ControlBinding registerBinding_;
    bool registered_ = false;
    bool reportedBadSequence_ = false;
};

}  // namespace vexor
