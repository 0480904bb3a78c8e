#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class Runtime;
class UIButton;
class UIImage;
class UIText;
}  // namespace engine

namespace vexor {

/// One power-up character of the power-up panel, a page of its snapper. Starts dimmed and unusable; once activated
/// a tap chooses it (`selectedPowerUp`) and posts UIBUTTON_GAMEPARAM_SELECT 0, which makes the main menu test its
/// energy. Its selection frame shows while its page is the current one (UIBUTTON_SELECTION_CHANGED with the page,
/// observed while enabled).
class PowerUPItemBehaviour : public engine::Component {
public:
    static constexpr float kDimmed = 0.5f;

    std::string CardID;
    int selectionID = 0;
    engine::UIImage* selectionFrame = nullptr;
    engine::UIImage* background = nullptr;
    engine::UIImage* charImage = nullptr;
    engine::UIImage* nameFrame = nullptr;
    engine::UIImage* susuImage = nullptr;
    engine::UIImage* detailFrame = nullptr;
    engine::UIText* nameText = nullptr;
    engine::UIText* detailText = nullptr;
    engine::UIButton* button = nullptr;

    /// Builds an item named `name` under `parent`: "SelectionFrame", "Background", "Picture", "NameFrame", "Name",
    /// "Susu", "DetailFrame" and "Detail", the button on the item itself.
    static PowerUPItemBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent, const std::string& name);

    /// Every picture and text white, the button usable.
    void ActivateItem();
    /// A player's tap, bound to the button.
    void OnTap();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSelectionChanged(DvSender sender, const DvPayload& e);
    void Tint(float value);
};

}  // namespace vexor
