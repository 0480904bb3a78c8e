/*
 * Opens the gym buttons whose map slot is unlocked each time the panel is shown, leaves the others
 * as the scene set them, and posts ENCLOSURE_STATE_UPDATE 1 even when player data is missing.
 */
#include "game/menu/select_gym_master_controll.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

void SelectGymMasterControll::OnEnable() {
    const GameMaster* master = GameMaster::instance;
    if (master && master->playerData) {
        const auto& maps = master->playerData->mainMapData;
        // Stops at the shorter list, so three buttons and two map slots handle only buttons 0 and
        // 1.
        for (std::size_t i = 0; i < gymButtonImage.size() && i < maps.size(); ++i) {
            engine::GameObject* button = gymButtonImage[i];
            if (!button || !maps[i].mapUnlocked) continue;
            if (auto* image = button->GetComponent<engine::UIImage>()) image->SetGreyed(false);
            // Child indices count from 0, so 1 and 2 are the second and third child; child 0 is
            // left alone.
            for (std::size_t mark : {1u, 2u})
                if (engine::GameObject* child = button->GetChild(mark)) child->SetActive(false);
            if (auto* ui = button->GetComponent<engine::UIButton>()) ui->SetInteractable(true);
        }
    } else {
        runtime().log().Error("gym panel: no player data; every gym stays locked");
    }
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

}  // namespace vexor
