#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Runtime;
class UIButton;
class UIImage;
class UIText;
}  // namespace engine

namespace vexor {

/// One robot of a selection list: its frame picture, the milk glass that shows its energy, its name and the button
/// that chooses it (posting UIBUTTON_SELECTION_CHANGED with the id). Starts greyed and unusable.
class CharBotContainerBehaviour : public engine::Component {
public:
    std::string charCID;
    engine::UIImage* charImage = nullptr;
    engine::UIImage* susuImage = nullptr;
    engine::UIText* charName = nullptr;
    engine::UIButton* button = nullptr;

    /// Builds an item named `name` under `parent`: "Picture", "Susu" and "Name", the button on the item itself.
    static CharBotContainerBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent,
                                            const std::string& name);

    /// Fills the item and binds its button; an empty `susuImg` leaves the milk glass hidden.
    void SetupCharItem(std::string cid, std::string charImg, std::string susuImg, std::string name);
    /// The normal look, and the button usable.
    void ActivateItem();
    void HideShowSusu(bool state);
    bool activated() const { return activated_; }

private:
    int listener_ = 0;
    bool activated_ = false;
    bool hasSusu_ = false;
};

}  // namespace vexor
