#include "game/menu/power_up_item_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"

namespace vexor {

PowerUPItemBehaviour* PowerUPItemBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                                  const std::string& name) {
    PowerUPItemBehaviour* item = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        root->AddComponent<engine::UIRect>();
        item = root->AddComponent<PowerUPItemBehaviour>();
        item->button = root->AddComponent<engine::UIButton>();
        auto image = [&](const char* child) {
            return runtime.CreateGameObject(child, root)->AddComponent<engine::UIImage>();
        };
        auto text = [&](const char* child) {
            return runtime.CreateGameObject(child, root)->AddComponent<engine::UIText>();
        };
        item->selectionFrame = image("SelectionFrame");
        item->background = image("Background");
        item->charImage = image("Picture");
        item->nameFrame = image("NameFrame");
        item->nameText = text("Name");
        item->susuImage = image("Susu");
        item->detailFrame = image("DetailFrame");
        item->detailText = text("Detail");
        return root;
    });
    return item;
}

void PowerUPItemBehaviour::Awake() {
    Tint(kDimmed);
    if (button) {
        button->SetInteractable(false);
        button->onClick.AddListener([this] { OnTap(); });
    }
}

void PowerUPItemBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&PowerUPItemBehaviour::OnSelectionChanged>(this),
                                                 DvMessageCenter::UIBUTTON_SELECTION_CHANGED);
}

void PowerUPItemBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&PowerUPItemBehaviour::OnSelectionChanged>(this),
                                                    DvMessageCenter::UIBUTTON_SELECTION_CHANGED);
}

void PowerUPItemBehaviour::Tint(float value) {
    const engine::Color colour{value, value, value, 1};
    for (engine::UIImage* image : {selectionFrame, background, charImage, nameFrame, susuImage, detailFrame})
        if (image) image->SetColor(colour);
    for (engine::UIText* text : {nameText, detailText})
        if (text) text->SetColor(colour);
}

void PowerUPItemBehaviour::ActivateItem() {
    Tint(1);
    if (button) button->SetInteractable(true);
}

void PowerUPItemBehaviour::OnSelectionChanged(DvSender, const DvPayload& e) {
    const std::int32_t* page = e.TryGet<std::int32_t>();
    if (page && selectionFrame) selectionFrame->gameObject().SetActive(*page == selectionID);
}

void PowerUPItemBehaviour::OnTap() {
    runtime().log().Info("pencet");
    if (GameMaster* master = GameMaster::instance) master->selectedPowerUp = CardID;
    // The literal name: the menu's choice of the open panel.
    DvNotificationCenter::instance().PostNotification(std::string_view("UIBUTTON_GAMEPARAM_SELECT"), this,
                                                      DvPayload(0));
}

}  // namespace vexor
