/*
 * Opens the map buttons the player may use and shows a hint for a locked one. The first showing
 * runs FirstShow, which unlocks the buttons, waits a frame and posts ENCLOSURE_STATE_UPDATE 1;
 * later showings only post it. The sign of a button's parameter carries the state: UnlockPass
 * writes a positive number into an open button, and OnGameParam reacts to negative ones by calling
 * ShowNotice. The observer is added in OnEnable and removed in OnDisable, so a hidden panel
 * ignores taps.
 */
#include "game/menu/select_map_master_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/ui_button_behaviour.h"
#include "game/progress/progress_rules.h"

namespace vexor {
namespace {

// One hint: p is the negative button parameter it belongs to, and the two texts go to noticeText01
// and noticeText02.
struct NoticeTexts {
    int p;
    const char* first;
    const char* second;
};

constexpr NoticeTexts kNotices[] = {
    {-2, "Kalahkan 2 bos dari Area CITY", "Menyelesaikan mini game CITY"},
    {-3, "Kalahkan 2 bos dari Area \n COUNTRY SIDE", "Menyelesaikan mini game \n COUNTRY SIDE"},
    {-4, "Kalahkan 2 bos dari \n SEMUA AREA", "Menyelesaikan mini game \n SEMUA AREA"},
};

}  // namespace

void SelectMapMasterController::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&SelectMapMasterController::OnGameParam>(this),
                                                 DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
    // Clears a hint left open when the panel was last hidden.
    if (notice) notice->SetActive(false);
    if (isInit)
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
    else
        StartRoutine(FirstShow());
}

void SelectMapMasterController::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&SelectMapMasterController::OnGameParam>(this),
                                                    DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT);
}

// isInit is set after the wait, so a panel hidden during that frame repeats the routine on the
// next showing. Repeating UnlockPass does no harm, as it writes the same values again.
engine::Routine SelectMapMasterController::FirstShow() {
    UnlockPass();
    co_await engine::NextFrame();
    isInit = true;
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, this, 1);
}

void SelectMapMasterController::UnlockPass() {
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) {
        runtime().log().Error("map panel: no player data; every map stays locked");
        return;
    }
    const auto& maps = master->playerData->mainMapData;
    for (std::size_t i = 0; i < mapButtons.size() && i < maps.size(); ++i) {
        if (!MapSlotUnlocks(*master->playerData, static_cast<int>(i))) continue;
        if (!mapButtons[i]) continue;
        // Slot 0 gets parameter 1, slot 1 gets 2. The result is above zero, so OnGameParam no
        // longer answers this button with a hint.
        if (auto* button = mapButtons[i]->GetComponent<UIButtonBehaviour>())
            button->parameter = static_cast<int>(i) + 1;
        if (auto* image = mapButtons[i]->GetComponent<engine::UIImage>()) image->SetGreyed(false);
    }
}

void SelectMapMasterController::OnGameParam(DvSender, const DvPayload& e) {
    // TryGet gives null for a payload that holds no int32, and such a post is ignored.
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (p && *p < 0) ShowNotice(*p);
}

void SelectMapMasterController::ShowNotice(int p) {
    if (!notice) return;
    // A p without a row in kNotices leaves both texts as they were.
    for (const NoticeTexts& texts : kNotices) {
        if (texts.p != p) continue;
        if (noticeText01) noticeText01->SetText(texts.first);
        if (noticeText02) noticeText02->SetText(texts.second);
    }
    // Turns the parameter back into a button index: -2 gives 1, the second button, and -4 gives 3.
    // The range is checked before the cast result is used, because the parameter comes from the
    // scene and may name no button.
    const long index = -static_cast<long>(p) - 1;
    if (index >= 0 && static_cast<std::size_t>(index) < mapButtons.size() &&
        mapButtons[static_cast<std::size_t>(index)]) {
        // The anchored position is copied only when both objects have a UIRect; otherwise the
        // notice takes the button's transform position.
        auto* target = mapButtons[static_cast<std::size_t>(index)]->GetComponent<engine::UIRect>();
        auto* rect = notice->GetComponent<engine::UIRect>();
        if (target && rect)
            rect->SetAnchoredPosition(target->anchoredPosition());
        else
            notice->transform().SetPosition(mapButtons[static_cast<std::size_t>(index)]->transform().position());
    } else {
        runtime().log().Warning("map panel: no map button " + std::to_string(index) + " to show the hint on");
    }
    // Also reached after the warning above, so the hint still appears, at the place it last had.
    notice->SetActive(true);
}

}  // namespace vexor
