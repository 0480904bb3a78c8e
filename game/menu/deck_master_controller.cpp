/*
 * Sorts the characters into groups by series and kind, lays their cards out on the pages of each
 * series' snapper, and answers a tap with the detail card or a hint on how to unlock. OnEnable
 * starts Populate until one build has finished; Populate sets up each card with SetupCard and
 * shows the first series at the end. A tap arrives as a notification and goes through
 * OnDeckItemSelected to SelectCard, which picks LockedMessage or ShowDetail. Whether a card is
 * unlocked is looked up under the id from ProgressId, which can differ from the card's own.
 */
#include "game/menu/deck_master_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/character_list_panel.h"
#include "game/menu/deck_detail_behaviour.h"
#include "game/menu/deck_item_behaviour.h"

namespace vexor {
namespace {

// Starts with a space because it is appended straight to a character's name.
constexpr const char* kScanHintEnd = " di kemasan susu Brivanta untuk membuka detil karakter ini!";

}  // namespace

// Numbers the groups series by series: origin minus 1, times the kinds per series, plus the kind.
// With four kinds, a villain of origin 2 gets 1 * 4 + 2 = 6. The result -1 means no card: the
// hidden form, an origin outside 1 to kSeries, or a type not listed here.
int DeckGroups::GroupOf(const CharacterData& character) {
    if (character.charCID == kHiddenForm) return -1;
    if (character.charOrigin < 1 || character.charOrigin > kSeries) return -1;
    int kind = -1;
    switch (character.charType) {
        case CharacterTypes::ROBOT:
            kind = 0;
            break;
        case CharacterTypes::POWER_UP:
            kind = 1;
            break;
        case CharacterTypes::VILLAIN:
            kind = 2;
            break;
        case CharacterTypes::COMBINED:
            kind = 3;
            break;
        default:
            return -1;
    }
    return (character.charOrigin - 1) * kKindsPerSeries + kind;
}

const char* DeckGroups::GroupName(int group) {
    static constexpr const char* kNames[kKindsPerSeries] = {"Vexor", "Pilot", "Villain", "Integration"};
    // The remainder of a negative group is negative in C++, so the size is added and the remainder
    // taken again: with four kinds, -1 becomes 3, Integration.
    return kNames[((group % kKindsPerSeries) + kKindsPerSeries) % kKindsPerSeries];
}

// Gives the id under which a card's unlocking is looked up. kMordakCard shares the entry of
// kMordakKivet; other ids come back unchanged.
std::string DeckGroups::ProgressId(std::string_view cid) {
    return std::string(cid == kMordakCard ? kMordakKivet : cid);
}

// Turns a power-up's code into the text on its card, leaving out the first part. RAND as the
// second part picks a fixed sentence by the third part, where a missing or unlisted value gives
// the Nebula one.
std::string PowerUpEffectText(std::string_view code) {
    const auto parts = SplitCharacterCode(code);
    if (parts.size() >= 2 && parts[1] == "RAND") {
        const std::string_view series = parts.size() >= 3 ? parts[2] : std::string_view();
        if (series == "0") return "Use random Vexor Origin";
        if (series == "1") return "Use random Vexor Stridon";
        return "Use random Vexor Nebula";
    }
    std::string text;
    // Reads name and value in pairs: ATK, 10, DEF, 5 after the first part give "ATK +10% DEF +5%
    // ", with a space at the end. A last part without a partner is dropped.
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2)
        text.append(parts[i]).append(" +").append(parts[i + 1]).append("% ");
    return text;
}

// Joins the parts after the first in pairs to form robot ids: A, 1, B, 2 give A_1 and B_2. An
// unpaired last part is left out, and a code with fewer than three parts gives an empty list.
std::vector<std::string> CombinerParts(std::string_view code) {
    const auto parts = SplitCharacterCode(code);
    std::vector<std::string> ids;
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2)
        ids.push_back(std::string(parts[i]) + "_" + std::string(parts[i + 1]));
    return ids;
}

void DeckMasterController::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&DeckMasterController::OnDeckItemSelected>(this),
                                                 DvMessageCenter::UIBUTTON_DECKITEM_SELECTED);
    // The build is a routine of this panel: hidden before it ran, it runs again at the next showing.
    if (!isInit)
        StartRoutine(Populate());
    else
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

void DeckMasterController::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&DeckMasterController::OnDeckItemSelected>(this),
                                                    DvMessageCenter::UIBUTTON_DECKITEM_SELECTED);
}

std::string DeckMasterController::Susu(int energy) const {
    return susuSprite[static_cast<std::size_t>(std::clamp(energy, 0, 3))];
}

// Builds all pages in one go: after the first wait the routine does not suspend again, so a panel
// hidden before that has built nothing and can start over. Returning without a game master or
// player data leaves isInit false, so the next OnEnable tries again.
engine::Routine DeckMasterController::Populate() {
    co_await engine::NextFrame();
    runtime().log().Info("try populate deck");
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("deck: no game master or player data");
        co_return;
    }
    std::array<std::vector<std::string>, DeckGroups::kCount> groups;
    for (auto& titles : subPanelAnchorPosition) {
        titles.clear();
        // OnPageChanged looks titles up under page + 1, so page 0 reads key 1 and this entry would
        // take page -1.
        titles[0] = "Union";
    }
    // characterOrder sets the order of the ids inside a group. Ids without character data or with
    // group -1 are left out here, which is why the card loop below uses its look-up without a null
    // check.
    for (const std::string& id : master->characterOrder)
        if (const CharacterData* c = master->GetCharData(id))
            if (const int group = DeckGroups::GroupOf(*c); group >= 0)
                groups[static_cast<std::size_t>(group)].push_back(id);

    bool unlockedAny = false;
    std::array<int, DeckGroups::kSeries> pageNumbers{};
    // Runs from the last group down, so within a series the Integration pages are added first and
    // the Vexor pages last.
    for (int group = DeckGroups::kCount - 1; group >= 0; --group) {
        const int series = group / DeckGroups::kKindsPerSeries;
        engine::PageSnapper* snapper = VSSnaps[static_cast<std::size_t>(series)];
        if (!snapper) {
            runtime().log().Error("deck: series " + std::to_string(series + 1) + " has no page snapper");
            continue;
        }
        const std::string groupName = DeckGroups::GroupName(group);
        for (const auto& pageIds : LayOutCharacterPages(groups[static_cast<std::size_t>(group)], 4)) {
            // Counts on across the groups of a series, in step with the AddPage calls, so that
            // page + 1 in OnPageChanged finds the right title.
            const int number = ++pageNumbers[static_cast<std::size_t>(series)];
            subPanelAnchorPosition[static_cast<std::size_t>(series)][number] = groupName;
            // Page objects carry their number too, so every card has a path of its own.
            engine::GameObject* page =
                runtime().CreateGameObject(groupName + " " + std::to_string(number), snapper->content);
            page->AddComponent<engine::UIRect>()->SetSizeDelta(pageSize);
            snapper->AddPage(page);
            for (std::size_t slot = 0; slot < pageIds.size(); ++slot) {
                const CharacterData* c = master->GetCharData(pageIds[slot]);
                DeckItemBehaviour* card = DeckItemBehaviour::Build(runtime(), page, c->charCID);
                card->gameObject().GetComponent<engine::UIRect>()->SetAnchoredPosition(cardPositions[slot % 4]);
                // The |= runs SetupCard for each card; a short-circuiting || would skip the setup
                // of the cards after the first newly formed robot.
                unlockedAny |= SetupCard(*master, *card, *c);
                cards_[c->charCID] = card;
            }
        }
    }
    for (engine::PageSnapper* snapper : VSSnaps)
        if (snapper) snapper->UpdateLayout();
    // A combined robot unlocked here is kept at once, not left in memory until some later save.
    if (unlockedAny) master->SavePlayerData();
    isInit = true;
    // Comes after the pages, titles and layout, because it reads the snapper's current page to set
    // the title.
    OnDeckButtonSelected(0);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

// Fills a card according to its type. Returns true just when it has unlocked a combined robot,
// which tells Populate to save the player data once, after all cards are done.
bool DeckMasterController::SetupCard(GameMaster& master, DeckItemBehaviour& card, const CharacterData& c) {
    PlayerData& player = *master.playerData;
    const std::string progressId = DeckGroups::ProgressId(c.charCID);
    const bool mordak = c.charCID == DeckGroups::kMordakCard;
    const std::string picture = mordak ? "FRAME_" + progressId : FramePictureKey(c);
    const std::string name = mordak ? std::string(DeckGroups::kMordakName) : c.charName;
    const bool unlocked = player.VexorGetUnlocked(progressId);
    switch (c.charType) {
        case CharacterTypes::ROBOT:
        case CharacterTypes::COMBINED: {
            // A combined robot whose parts are all collected is formed here, before its card shows its energy.
            bool formed = false;
            if (!unlocked && c.charType == CharacterTypes::COMBINED) {
                const auto parts = CombinerParts(c.charFUNC);
                formed = std::all_of(parts.begin(), parts.end(),
                                     [&](const std::string& id) { return player.VexorGetUnlocked(id); });
            }
            if (formed) {
                // Without a calendar service the unlock is recorded with a default DateTime.
                auto* calendar = runtime().FindService<engine::Calendar>();
                player.VexorSetUnlocked(c.charCID, true, calendar ? calendar->Now() : engine::DateTime());
                runtime().log().Info("deck: " + c.charCID + " is formed from its collected parts");
            }
            card.SetupRobot(c.charCID, picture, Susu(player.VexorGetEnergy(c.charCID)), name,
                            player.VexorGetLV(c.charCID));
            // unlocked was read before the robot was formed, so formed has to be checked too.
            if (unlocked || formed) card.SetUnlocked();
            return formed;
        }
        case CharacterTypes::VILLAIN:
            card.SetupVillain(c.charCID, picture, name);
            if (unlocked) card.SetUnlocked();
            return false;
        default:  // power-up characters
            card.SetupPowerUp(c.charCID, picture, Susu(player.VexorGetEnergy(c.charCID)), name,
                              PowerUpEffectText(c.charFUNC));
            if (unlocked) card.SetUnlocked();
            return false;
    }
}

void DeckMasterController::OnDeckButtonSelected(int index) {
    if (index < 0 || index >= DeckGroups::kSeries) {
        runtime().log().Warning("deck: no series panel " + std::to_string(index));
        return;
    }
    for (engine::GameObject* panel : deckParentPanels)
        if (panel) panel->SetActive(false);
    if (engine::GameObject* panel = deckParentPanels[static_cast<std::size_t>(index)]) panel->SetActive(true);
    // Set before OnPageChanged is called, because that method takes its titles from currentPanel.
    currentPanel = index;
    // The title follows the page the newly shown series rests on.
    if (engine::PageSnapper* snapper = VSSnaps[static_cast<std::size_t>(index)]) OnPageChanged(snapper->currentPage());
}

void DeckMasterController::OnPageChanged(int page) {
    const auto& titles = subPanelAnchorPosition[static_cast<std::size_t>(std::clamp(currentPanel, 0, 2))];
    // A page without a title leaves the old text in place.
    if (const auto it = titles.find(page + 1); it != titles.end() && titleText) titleText->SetText(it->second);
}

void DeckMasterController::CloseDetailPanel() {
    if (deckDetail) deckDetail->CloseDetail();
}

void DeckMasterController::OnCombinerButtonPressed() {
    if (combinerScanPanel) combinerScanPanel->SetActive(true);
}

void DeckMasterController::OnDeckItemSelected(DvSender, const DvPayload& e) {
    // Cards post their CID as a string; a payload that holds no string is logged and ignored.
    const std::string* cid = e.TryGet<std::string>();
    if (!cid) {
        runtime().log().Warning("deck: UIBUTTON_DECKITEM_SELECTED without a character id");
        return;
    }
    SelectCard(*cid);
}

std::string DeckMasterController::LockedMessage(const GameMaster& master, const CharacterData& c) {
    if (c.charType == CharacterTypes::COMBINED) {
        const auto parts = CombinerParts(c.charFUNC);
        std::string text = "Scanlah Kivets Vexor ";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const CharacterData* part = master.GetCharData(parts[i]);
            // Parts A, B and C become "A, B, C. ". A part without character data is listed by its
            // id.
            text += (part ? part->charName : parts[i]) + (i + 1 < parts.size() ? ", " : ". ");
        }
        return text + kScanHintEnd;
    }
    if (c.charCID == DeckGroups::kMordakCard) return std::string("Scanlah Kivets Mordak Vane") + kScanHintEnd;
    return "Scanlah Kivets " + c.charName + kScanHintEnd;
}

void DeckMasterController::SelectCard(const std::string& cid) {
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return;
    const CharacterData* c = master->GetCharData(cid);  // An unknown id is logged by the look-up.
    if (!c) return;
    const std::string progressId = DeckGroups::ProgressId(cid);
    // A locked card ends here, so gameData and vexorData keep the ids of the last card that
    // reached ShowDetail.
    if (!master->playerData->VexorGetUnlocked(progressId)) {
        infoWindow.ShowInfoWindow(0, LockedMessage(*master, *c), true);
        return;
    }
    ShowDetail(*master, *c, progressId);
}

// Fills the detail card for an unlocked character and opens it last. gameData keeps the card's own
// id and vexorData the progress id; both are set, like the pose panel and the combiner button,
// even when there is no detail card.
void DeckMasterController::ShowDetail(GameMaster& master, const CharacterData& c, const std::string& progressId) {
    gameData = c.charCID;
    vexorData = progressId;
    const PlayerData& player = *master.playerData;
    const bool combined = c.charType == CharacterTypes::COMBINED;
    const bool levelled = c.charType == CharacterTypes::ROBOT || combined;
    if (posePanel) posePanel->SetAnchoredPosition(combined ? combinerPos : normalPos);
    if (combinerButton) combinerButton->SetActive(combined);
    DeckDetailBehaviour* d = deckDetail;
    if (!d) {
        runtime().log().Error("deck: no detail card");
        return;
    }
    if (d->CharaLevel) d->CharaLevel->gameObject().SetActive(levelled);
    if (d->xpSlider) d->xpSlider->gameObject().SetActive(levelled);
    if (d->largeImage) d->largeImage->SetSprite("DETAIL_" + progressId);
    const std::string name = c.charCID == DeckGroups::kMordakCard ? std::string(DeckGroups::kMordakName) : c.charName;
    if (d->CharaName) d->CharaName->SetText(name);
    if (d->CharaDetail) d->CharaDetail->SetText(c.charStory);
    if (d->CharaACC) d->CharaACC->SetText(std::to_string(c.charSPD));
    if (d->CharaATK) d->CharaATK->SetText(std::to_string(c.charATK));
    if (d->CharaDEF) d->CharaDEF->SetText(std::to_string(c.charDEF));
    if (d->CharaHP) d->CharaHP->SetText(std::to_string(c.charHP));
    // Hides all slots first, since the loop below touches just those this card uses and pictures
    // of an earlier card would stay visible.
    for (engine::UIImage* slot : d->poseImages)
        if (slot) slot->gameObject().SetActive(false);
    // A negative count is raised to 0 before the cast; as an unsigned number it would become huge
    // and fill every slot.
    const std::size_t poses = static_cast<std::size_t>(std::max(c.charPackagePose, 0));
    for (std::size_t slot = 0; slot < poses && slot < d->poseImages.size(); ++slot) {
        engine::UIImage* image = d->poseImages[slot];
        if (!image) continue;
        // A single pose uses the plain key, FRAME_ and the id. Three poses use the same key with
        // _0, _1 and _2 added. A null slot is skipped, but its number is used up.
        image->SetSprite(poses == 1 ? "FRAME_" + progressId : "FRAME_" + progressId + "_" + std::to_string(slot));
        image->gameObject().SetActive(true);
    }
    if (levelled) {
        const int level = player.VexorGetLV(progressId);
        if (d->CharaLevel) d->CharaLevel->SetText("Level " + std::to_string(level));
        // A level outside the table counts as threshold 0, which gives an empty bar below and
        // avoids a division by zero.
        const bool known = level >= 0 && static_cast<std::size_t>(level) < master.expTreshold.size();
        const int threshold = known ? master.expTreshold[static_cast<std::size_t>(level)] : 0;
        // The share of the level's threshold in percent, rounded down: 45 of 120 is 37.5 and gives
        // 37. The cast keeps the division in floating point. The result is not capped here, so 150
        // of 120 passes 125 to the slider.
        const double fill =
            threshold == 0 ? 0.0 : std::floor(static_cast<double>(player.VexorGetExp(progressId)) / threshold * 100.0);
        if (d->xpSlider) d->xpSlider->SetValue(static_cast<float>(fill));
    }
    // Ignored while the card is already open or moving, though its contents have been replaced by
    // then.
    d->OpenDetail();
}

}  // namespace vexor
