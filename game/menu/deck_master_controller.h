#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class GameObject;
class PageSnapper;
class UIRect;
class UIText;
}  // namespace engine

namespace vexor {

struct CharacterData;
class DeckDetailBehaviour;
class DeckItemBehaviour;
class GameMaster;
struct PlayerVexorData;

/// The deck's twelve groups: series (`charOrigin` 1 to 3) times kind (robots, power-up characters, villains,
/// combined robots). Group = (series - 1) * 4 + kind slot.
struct DeckGroups {
    static constexpr int kSeries = 3;
    static constexpr int kKindsPerSeries = 4;
    static constexpr int kCount = kSeries * kKindsPerSeries;
    /// The villain's second form, fought but never collected: never shown.
    static constexpr std::string_view kHiddenForm = "BOS_MORDAK_B";
    /// The villain shown in the deck in place of the Kivet `kMordakKivet`.
    static constexpr std::string_view kMordakCard = "BOS_MORDAK_A";
    static constexpr std::string_view kMordakKivet = "BOS_MORDAK";
    static constexpr std::string_view kMordakName = "Mordak Vane";

    /// The group of a character, or -1 for one the deck leaves out (another kind, a series outside 1 to 3, the
    /// villain's second form).
    static int GroupOf(const CharacterData& character);
    /// "Vexor", "Pilot", "Villain" or "Integration" for the group's kind.
    static const char* GroupName(int group);
    /// The id whose progress record a deck card reads: the villain's Kivet for its first form, else the id.
    static std::string ProgressId(std::string_view cid);
};

/// The effect line of a power-up card from its code: "Use random Vexor Origin" / "Stridon" / "Nebula" for a
/// "_RAND_" code (series 0, 1, anything else), else each stat and value pair after the first part as
/// stat + " +" + value + "% " (so the text ends in a blank). An unpaired last part is left out.
std::string PowerUpEffectText(std::string_view code);

/// The ids of the robots a combined robot is made of: after the first part of its "_"-separated code, each pair of
/// parts joined by "_" ("INT_VXR_A_VXR_B" names VXR_A and VXR_B). An unpaired last part is left out.
std::vector<std::string> CombinerParts(std::string_view code);

/// The collection deck (the menu's KIVETS_DECK panel): every character of the table in its group, in pages of four
/// laid into one vertical page snapper per series, with page titles; a detail card for a collected character, a
/// scan hint for one not yet collected, and the combiner panel.
///
/// The album is built once per visit of the menu, one frame after the panel first shows; a combined robot whose
/// parts are all collected is unlocked by that build, and the progress saved at once. Later showings only open the
/// curtain. Observes UIBUTTON_DECKITEM_SELECTED (a card's id) while enabled.
class DeckMasterController : public engine::Component {
public:
    // Configured.
    std::array<engine::GameObject*, DeckGroups::kSeries> deckParentPanels{};
    std::array<engine::PageSnapper*, DeckGroups::kSeries> VSSnaps{};
    /// Where the four cards of a page sit on it.
    std::array<engine::Vec2, 4> cardPositions{{{-330, 0}, {-110, 0}, {110, 0}, {330, 0}}};
    engine::Vec2 pageSize{900, 300};
    /// Milk-glass sprites by energy 0 to 3.
    std::array<std::string, 4> susuSprite{};
    DeckDetailBehaviour* deckDetail = nullptr;
    engine::GameObject* combinerScanPanel = nullptr;
    engine::GameObject* combinerButton = nullptr;
    engine::UIRect* posePanel = nullptr;
    engine::Vec2 normalPos{147, -80};
    engine::Vec2 combinerPos{147, -37};
    engine::UIText* titleText = nullptr;

    /// Per series: page number (from 1) to page title; entry 0 is "Union".
    std::array<std::map<int, std::string>, DeckGroups::kSeries> subPanelAnchorPosition;
    /// The character shown in the detail, and its progress id.
    std::string gameData;
    std::string vexorData;
    int currentPanel = 0;
    bool isInit = false;
    InformationWindowClient infoWindow{this};

    /// The cards made, by character id.
    const std::map<std::string, DeckItemBehaviour*, std::less<>>& cards() const { return cards_; }

    /// Shows only series panel `index` (0 to 2) and makes it current.
    void OnDeckButtonSelected(int index);
    /// Sets the title to the current series' title of `page` (0-based), when it has one.
    void OnPageChanged(int page);
    void CloseDetailPanel();
    void OnCombinerButtonPressed();
    /// A card tapped: the detail of a collected character, else the scan hint.
    void SelectCard(const std::string& cid);

    /// The text of the scan hint of a character not yet collected.
    static std::string LockedMessage(const GameMaster& master, const CharacterData& character);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Populate();
    /// Fills one card; answers true when it unlocked a combined robot.
    bool SetupCard(GameMaster& master, DeckItemBehaviour& card, const CharacterData& character);
    void ShowDetail(GameMaster& master, const CharacterData& character, const std::string& progressId);
    void OnDeckItemSelected(DvSender sender, const DvPayload& e);
    std::string Susu(int energy) const;

    std::map<std::string, DeckItemBehaviour*, std::less<>> cards_;
};

}  // namespace vexor
