#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_data.h"

namespace engine {
class GameObject;
class Runtime;
}

namespace vexor {

/// The scene's one modal message window. Controllers never call it: they post a request record
/// (INFOWINDOW_CONTENT_UPDATE) and show or hide it (INFOWINDOW_STATE_UPDATE); a press of A or B posts
/// INFOWINDOW_BUTTON_RESPONSE with (window id, 0 or 1), the window being the sender. It never closes itself on an
/// answer; its own close button hides it without answering.
class InformationWindowBehaviour : public engine::Component {
public:
    // Configured parts: objects of the window's own tree (any may be null).
    engine::GameObject* mainWindowObject = nullptr;
    engine::GameObject* BlackCurtain = nullptr;
    engine::GameObject* informationWindowText = nullptr;  ///< Holds a UIText.
    engine::GameObject* characterImage = nullptr;         ///< Holds a UIImage and a UIRect.
    engine::GameObject* buttonPanel = nullptr;
    engine::GameObject* buttonA = nullptr;  ///< Holds a UIButton.
    engine::GameObject* buttonAText = nullptr;
    engine::GameObject* buttonB = nullptr;
    engine::GameObject* buttonBText = nullptr;
    engine::GameObject* closeBtn = nullptr;
    std::vector<std::string> charImage;  ///< Sprite keys of the character pictures.
    bool isVertical = false;             ///< Portrait layout.

    // Run-time state.
    int questionID = 0;
    InformationWindowData windowData;
    bool haveAppend = false;
    std::string originalMessage;

    /// Builds the standard window tree under `parent` (null: a root) and answers its behaviour, wired to its parts:
    /// "InformationWindow" holding "Curtain" and "Window" with "Text", "Picture", "Buttons/A/Label",
    /// "Buttons/B/Label" and "Close". Window and curtain start hidden.
    static InformationWindowBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent,
                                             std::vector<std::string> pictures = {});

    /// The window's own close button: hides the window and the curtain, answers nothing.
    void CloseButton();
    void PressButtonA() { Answer(0); }
    void PressButtonB() { Answer(1); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnContentUpdate(DvSender sender, const DvPayload& e);
    void OnStateUpdate(DvSender sender, const DvPayload& e);
    void Apply(const InformationWindowData& request);
    void Answer(int button);
    void LayOutPicture(int picture);
    static void Show(engine::GameObject* object, bool shown);
    void SetText(engine::GameObject* object, const std::string& text);
};

}  // namespace vexor
