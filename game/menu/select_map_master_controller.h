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

/// The map panel of the main menu. Each map button posts UIBUTTON_GAMEPARAM_SELECT with its parameter: i + 1 once
/// map slot i is open (unlocked, or its stars meet the unlock rule), else the negative one set in the scene, for
/// which the panel shows a hint of what opens that map, on the button it names (-p - 1).
class SelectMapMasterController : public engine::Component {
public:
    // Configured.
    /// Map buttons in order; each holds a UIButton and a UIImage.
    std::vector<engine::GameObject*> mapButtons;
    /// The parameters of the locked buttons, by index (negative; -(i + 1) for a button without one).
    std::vector<int> lockedParameters;
    engine::GameObject* notice = nullptr;
    engine::UIText* noticeText01 = nullptr;
    engine::UIText* noticeText02 = nullptr;

    bool isInit = false;

    /// The parameter button `index` posts now.
    int ButtonParameter(std::size_t index) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FirstShow();
    void UnlockPass();
    void OnGameParam(DvSender sender, const DvPayload& e);
    void ShowNotice(int p);

    std::vector<int> parameters_;
};

}  // namespace vexor
