#pragma once

#include <array>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class PageSnapper;
}  // namespace engine

namespace vexor {

struct CharacterData;
class PowerUPItemBehaviour;

/// A sprite pair of the power-up items: the normal one, and the special one of the any-robot power-ups.
struct PowerUpSpritePair {
    std::string normal;
    std::string special;
};

/// Whether a power-up helps any robot of a series (`CHR_UNIT_A`, `CHR_UNIT_B`, `CHR_UNIT_C`).
bool IsAnyRobotPowerUp(const CharacterData& character);
/// The detail text of a power-up item: "Use Any Vexor " + the series word of the any-robot power-ups ("Origin",
/// "Stridon", "Nebula"; none for another series); for the others, the words of its code after the first, a word at
/// an odd position followed by a blank and one at an even position by a line break, the last by nothing
/// ("X_ATK_10_DEF_5" reads "ATK 10\nDEF 5").
std::string PowerUpDetailText(const CharacterData& character);

/// The power-up panel of the main menu: every power-up character (kind 5, in table order) as a page of a
/// horizontal snapper, usable when unlocked, with its milk glass and detail text. Built the first time it is shown;
/// each settled page moves the arrows and posts UIBUTTON_SELECTION_CHANGED with the page number.
class SelectPowerUpBehaviour : public engine::Component {
public:
    // Configured.
    engine::PageSnapper* snapper = nullptr;
    /// Where the items go; the snapper's content when null.
    engine::GameObject* itemContainer = nullptr;
    PowerUpSpritePair selectionFrameSprites;
    PowerUpSpritePair backgroundSprites;
    PowerUpSpritePair nameFrameSprites;
    PowerUpSpritePair detailFrameSprites;
    /// Milk-glass sprites by energy 0 to 3.
    std::array<std::string, 4> susuGelas{};
    engine::GameObject* previousArrow = nullptr;
    engine::GameObject* nextArrow = nullptr;

    bool isInit = false;

    /// Moves the arrows for page `n` and tells the items which page is current.
    void OnPageSettled(int n);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine Populate();
    int listener_ = 0;
};

}  // namespace vexor
