#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Runtime;
class UIButton;
class UIImage;
class UIRect;
class UIText;
}  // namespace engine

namespace vexor {

/// One card of the collection deck: the character's frame picture, its milk glass, its name and a level line (the
/// level of a robot, the effect of a power-up character). A card starts greyed; `SetUnlocked` gives it the normal
/// look. Tapping it posts UIBUTTON_DECKITEM_SELECTED with its id, locked or not: a locked card explains how to
/// unlock it.
class DeckItemBehaviour : public engine::Component {
public:
    static constexpr float kRobotTextWidth = 90;
    static constexpr float kPowerUpTextWidth = 180;
    static constexpr float kTextHeight = 26;

    std::string CID;
    engine::UIImage* cardImage = nullptr;
    engine::UIImage* susuImage = nullptr;
    engine::UIText* nameText = nullptr;
    engine::UIText* levelText = nullptr;
    engine::UIRect* textContainerRect = nullptr;
    engine::UIButton* button = nullptr;

    /// Builds a card named `name` under `parent`: "Picture", "Susu", "Text" with "Name" and "Level", the button on
    /// the card itself.
    static DeckItemBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent, const std::string& name);

    /// A robot (or combined robot): picture, milk glass (hidden when `susu` is empty), name and "LV. " + level.
    void SetupRobot(std::string cid, std::string picture, std::string susu, std::string name, int level);
    /// A power-up character: picture, milk glass (hidden when `susu` is empty), name and its effect text.
    void SetupPowerUp(std::string cid, std::string picture, std::string susu, std::string name, std::string effect);
    /// A villain: picture and name; no milk glass and no level line.
    void SetupVillain(std::string cid, std::string picture, std::string name);
    void SetUnlocked();
    bool unlocked() const { return unlocked_; }

private:
    void Fill(std::string cid, std::string picture, std::string susu, std::string name);
    void ShowLevelLine(std::string text, float width);

    int listener_ = 0;
    bool unlocked_ = false;
};

}  // namespace vexor
