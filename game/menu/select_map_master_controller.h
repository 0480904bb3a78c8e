#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

/// The map panel of the main menu. Each map button is a generic menu button posting UIBUTTON_GAMEPARAM_SELECT with
/// its parameter: the panel makes it i + 1 once map slot i is open (unlocked, or its stars meet the unlock rule);
/// a locked button keeps the negative one set in the scene, for which the panel shows a hint of what opens that
/// map, on the button it names (-p - 1).
class SelectMapMasterController : public engine::Component {
public:
    // Configured.
    /// Map buttons in order; each holds a UIButtonBehaviour and a UIImage.
    std::vector<engine::GameObject*> mapButtons;
    engine::GameObject* notice = nullptr;
    engine::UIText* noticeText01 = nullptr;
    engine::UIText* noticeText02 = nullptr;

    bool isInit = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FirstShow();
    void UnlockPass();
    void OnGameParam(DvSender sender, const DvPayload& e);
    void ShowNotice(int p);
};

}  // namespace vexor
