/*
 * Builds the combiner panel's pages and keeps the robot slots under them in step with the page
 * shown. Start makes one item per id of CombinerList and stores the robots it needs at the same
 * index, so a page number from the snapper can be used directly in combinerRequirement.
 * ActiveCombiner then fills the slots for that page, with MiniFrame supplying the picture keys.
 */
#include "game/menu/deck_integration_scan.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"
#include "game/menu/character_list_panel.h"
#include "game/menu/combiner_item_behaviour.h"
#include "game/menu/deck_master_controller.h"

namespace vexor {

void DeckIntegrationScan::Start() {
    if (init) return;
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("combiner panel: no game master or player data");
        return;
    }
    const PlayerData& player = *master->playerData;
    engine::GameObject* container = itemContainer ? itemContainer : (snapper ? snapper->content : nullptr);
    combinerRequirement.clear();
    for (const std::string& id : CombinerList) {
        runtime().log().Info("set required for " + id);
        const CharacterData* c = master->GetCharData(id);  // A missing id is logged by the look-up.
        CombinerItemBehaviour* item = CombinerItemBehaviour::Build(runtime(), container, id);
        // Stays empty for a locked robot, which makes Setup hide the milk glass. An unlocked robot
        // with energy 5 gets the sprite for 3.
        std::string susu;
        if (player.VexorGetUnlocked(id))
            susu = susuImage[static_cast<std::size_t>(std::clamp(player.VexorGetEnergy(id), 0, 3))];
        item->Setup("COMB_" + id, susu);
        // An id without character data still gets an entry, an empty one; otherwise the pages
        // after it would show the wrong robots.
        combinerRequirement.push_back(c ? CombinerParts(c->charFUNC) : std::vector<std::string>{});
        if (snapper) snapper->AddPage(&item->gameObject());
    }
    if (snapper) {
        snapper->onPageSettled.AddListener([this](int page) { ActiveCombiner(page); });
        snapper->UpdateLayout();
    }
    ActiveCombiner(0);
    init = true;
}

const std::string& DeckIntegrationScan::MiniFrame(const std::string& cid) {
    if (const auto it = miniFrames.find(cid); it != miniFrames.end()) return it->second;
    const GameMaster* master = GameMaster::instance;
    const CharacterData* c = master ? master->GetCharData(cid) : nullptr;
    // Keeps the key for the next call. Without character data it is made from the id itself.
    return miniFrames[cid] = c ? FramePictureKey(*c) : "FRAME_" + cid;
}

void DeckIntegrationScan::ActiveCombiner(int index) {
    // Static, so the reference below has an empty list to bind to; an index out of range then
    // hides every slot.
    static const std::vector<std::string> kNone;
    const auto& needed = index >= 0 && static_cast<std::size_t>(index) < combinerRequirement.size()
                             ? combinerRequirement[static_cast<std::size_t>(index)]
                             : kNone;
    const GameMaster* master = GameMaster::instance;
    for (std::size_t slot = 0; slot < combiningBots.size(); ++slot) {
        const CombinerSlot& s = combiningBots[slot];
        // With three robots needed and five slots, slots 3 and 4 are hidden. Ids beyond the last
        // slot are not shown.
        if (slot >= needed.size()) {
            if (s.root) s.root->SetActive(false);
            continue;
        }
        const std::string& id = needed[slot];
        if (s.picture) s.picture->SetSprite(MiniFrame(id));
        const CharacterData* c = master ? master->GetCharData(id) : nullptr;
        if (s.name) s.name->SetText(c ? c->charName : id);
        if (s.root) s.root->SetActive(true);
    }
}

void DeckIntegrationScan::ClosePanel() {
    gameObject().SetActive(false);
}

}  // namespace vexor
