/*
 * Builds one snapper page for each power-up character and reports page changes to the items.
 * OnEnable starts Populate until one build has finished and set isInit; after that it only posts
 * ENCLOSURE_STATE_UPDATE 1. When a page settles, the snapper calls OnPageSettled through the
 * listener bound in Awake, which sets the arrows and posts the page number. That number has to
 * agree with the selectionID handed out in Populate, so items and pages are added in the same
 * order.
 */
#include "game/menu/select_power_up_behaviour.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/power_up_item_behaviour.h"

namespace vexor {
namespace {

// An origin outside 1 to 3 gives an empty word, never null, so the result can be appended to a
// string.
const char* SeriesWord(int origin) {
    switch (origin) {
        case 1:
            return "Origin";
        case 2:
            return "Stridon";
        case 3:
            return "Nebula";
        default:
            return "";
    }
}

}  // namespace

bool IsAnyRobotPowerUp(const CharacterData& character) {
    return character.charCID == "CHR_UNIT_A" || character.charCID == "CHR_UNIT_B" || character.charCID == "CHR_UNIT_C";
}

std::string PowerUpDetailText(const CharacterData& character) {
    if (IsAnyRobotPowerUp(character)) return std::string("Use Any Vexor ") + SeriesWord(character.charOrigin);
    const auto words = SplitCharacterCode(character.charFUNC);
    std::string text;
    // Starts at 1 to skip the leading word of the code. A code with one word therefore gives an
    // empty text.
    for (std::size_t i = 1; i < words.size(); ++i) {
        text += words[i];
        // Leaves before the separator is added, so the text does not end in a blank or a line
        // break.
        if (i + 1 == words.size()) break;
        text += i % 2 == 1 ? " " : "\n";
    }
    return text;
}

void SelectPowerUpBehaviour::Awake() {
    if (snapper) listener_ = snapper->onPageSettled.AddListener([this](int page) { OnPageSettled(page); });
}

void SelectPowerUpBehaviour::OnEnable() {
    if (isInit) {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
        return;
    }
    StartRoutine(Populate());
}

engine::Routine SelectPowerUpBehaviour::Populate() {
    co_await engine::NextFrame();
    runtime().log().Info("try populate power up");
    GameMaster* master = GameMaster::instance;
    // On failure isInit stays false, so the next showing tries again.
    if (!master || !master->playerData || !snapper) {
        runtime().log().Error("power-up panel: no game master, player data or page snapper");
        co_return;
    }
    engine::GameObject* container = itemContainer ? itemContainer : snapper->content;
    // A build cut short by hiding the panel starts over.
    for (engine::GameObject* page : snapper->pages())
        runtime().DestroyImmediate(page);
    const PlayerData& player = *master->playerData;
    // Counts the items built, not the rows of the table: if rows 0 and 2 are power-ups and row 1
    // is not, they get 0 and 1. This keeps it in step with the AddPage calls.
    int selectionID = 0;
    for (const std::string& id : master->characterOrder) {
        const CharacterData* c = master->GetCharData(id);
        if (!c || c->charType != CharacterTypes::POWER_UP) continue;
        const bool special = IsAnyRobotPowerUp(*c);
        // Chooses one side of a sprite pair for this item, so its frame, background, name and
        // detail sprites come from the same set.
        auto pick = [special](const PowerUpSpritePair& pair) { return special ? pair.special : pair.normal; };
        PowerUPItemBehaviour* item = PowerUPItemBehaviour::Build(runtime(), container, c->charName);
        item->CardID = c->charCID;
        item->selectionID = selectionID++;
        item->charImage->SetSprite("FRAME_" + c->charCID);
        const PlayerVexorData* progress = player.kivetsDatas.Find(c->charCID);
        // No progress record means energy 0, and the clamp keeps the index within the four
        // milk-glass sprites.
        const int energy = progress ? std::clamp(progress->energy, 0, 3) : 0;
        item->susuImage->SetSprite(susuGelas[static_cast<std::size_t>(energy)]);
        item->nameText->SetText(c->charName);
        item->detailText->SetText(PowerUpDetailText(*c));
        item->selectionFrame->SetSprite(pick(selectionFrameSprites));
        item->background->SetSprite(pick(backgroundSprites));
        item->nameFrame->SetSprite(pick(nameFrameSprites));
        item->detailFrame->SetSprite(pick(detailFrameSprites));
        // Frames start hidden; the page number posted by OnPageSettled decides which one shows.
        item->selectionFrame->gameObject().SetActive(false);
        snapper->AddPage(&item->gameObject());
        // Only the unlocked flag counts here. Energy chooses the milk glass but does not make the
        // item usable.
        if (progress && progress->unlocked) item->ActivateItem();
    }
    snapper->UpdateLayout();
    isInit = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

void SelectPowerUpBehaviour::OnPageSettled(int n) {
    // Both arrows come back first, because the page left behind may have hidden one of them.
    if (previousArrow) previousArrow->SetActive(true);
    if (nextArrow) nextArrow->SetActive(true);
    // Pages count from 0: with three pages last is 2, so page 0 hides the previous arrow, page 2
    // the next arrow, and page 1 keeps both.
    const int last = snapper ? snapper->pageCount() - 1 : 0;
    if (n == 0) {
        if (previousArrow) previousArrow->SetActive(false);
    } else if (n == last) {
        if (nextArrow) nextArrow->SetActive(false);
    }
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_SELECTION_CHANGED, this, DvPayload(n));
}

}  // namespace vexor
