#include "game/menu/char_bot_container_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

CharBotContainerBehaviour* CharBotContainerBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                                            const std::string& name) {
    CharBotContainerBehaviour* item = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        root->AddComponent<engine::UIRect>();
        item = root->AddComponent<CharBotContainerBehaviour>();
        item->button = root->AddComponent<engine::UIButton>();
        item->charImage = runtime.CreateGameObject("Picture", root)->AddComponent<engine::UIImage>();
        item->susuImage = runtime.CreateGameObject("Susu", root)->AddComponent<engine::UIImage>();
        item->charName = runtime.CreateGameObject("Name", root)->AddComponent<engine::UIText>();
        item->charImage->SetGreyed(true);
        item->button->SetInteractable(false);
        return root;
    });
    return item;
}

void CharBotContainerBehaviour::SetupCharItem(std::string cid, std::string charImg, std::string susuImg,
                                              std::string name) {
    charCID = std::move(cid);
    if (charImage) charImage->SetSprite(std::move(charImg));
    hasSusu_ = !susuImg.empty();
    if (susuImage) {
        susuImage->SetSprite(std::move(susuImg));
        susuImage->gameObject().SetActive(hasSusu_);
    }
    if (charName) charName->SetText(std::move(name));
    if (button) {
        if (listener_) button->onClick.RemoveListener(listener_);
        listener_ = button->onClick.AddListener([this] {
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_SELECTION_CHANGED, this,
                                                              DvPayload(charCID));
        });
    }
}

void CharBotContainerBehaviour::ActivateItem() {
    activated_ = true;
    if (charImage) charImage->SetGreyed(false);
    if (button) button->SetInteractable(true);
}

void CharBotContainerBehaviour::HideShowSusu(bool state) {
    if (susuImage) susuImage->gameObject().SetActive(state && hasSusu_);
}

}  // namespace vexor
