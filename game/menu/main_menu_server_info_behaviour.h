#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class Runtime;
class UIImage;
class UIRect;
class UIText;
}  // namespace engine

namespace vexor {

/// The main menu's announcement window: shows a `ServerInfoData` posted with INFOWINDOW_SERVER_INFO (observed while
/// enabled) with its text and, when it has one, its picture, each in the box the announcement gives.
class MainMenuServerInfoBehaviour : public engine::Component {
public:
    // Configured parts (any may be null).
    engine::GameObject* mainWindowObject = nullptr;
    engine::GameObject* BlackCurtain = nullptr;
    engine::UIText* informationWindowText = nullptr;
    engine::UIRect* informationWindowTextRect = nullptr;
    engine::UIImage* serverInfoImage = nullptr;
    engine::UIRect* serverInfoImageRect = nullptr;

    /// Builds "ServerInfoWindow" under `parent`: "Curtain" and "Window" with "Text", "Picture" and "Close"; window
    /// and curtain start hidden.
    static MainMenuServerInfoBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent);

    /// Hides the window and its curtain.
    void CloseButton();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnServerInfo(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
