/*
 * Builds a selection row in code and turns a press on it into a notification. `Build` leaves the
 * row greyed and its button unusable, `SetupCharItem` fills it and binds the button, and
 * `ActivateItem` unlocks it. The methods after `Build` check each part before using it, so a row
 * lacking some of them still works.
 */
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
    // The lambda has to return the root object to the runtime, so the component comes out through
    // this captured variable.
    CharBotContainerBehaviour* item = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        root->AddComponent<engine::UIRect>();
        // The row's face, behind its parts.
        root->AddComponent<engine::UIImage>()->SetColor(engine::Color{1, 1, 1, 0.85f});
        item = root->AddComponent<CharBotContainerBehaviour>();
        item->button = root->AddComponent<engine::UIButton>();
        // A row: the picture at the left, the name beside it, the milk glass at the right end.
        auto part = [&](const char* child, engine::Vec2 from, engine::Vec2 to) {
            engine::GameObject* object = runtime.CreateGameObject(child, root);
            auto* rect = object->AddComponent<engine::UIRect>();
            // Anchors are fractions of the row, and the zero size delta makes the part fill them
            // exactly: the picture spans 2% to 32% of the width.
            rect->SetAnchors(from, to);
            rect->SetSizeDelta({0, 0});
            return object;
        };
        item->charImage = part("Picture", {0.02f, 0.06f}, {0.32f, 0.94f})->AddComponent<engine::UIImage>();
        item->susuImage = part("Susu", {0.84f, 0.15f}, {0.97f, 0.85f})->AddComponent<engine::UIImage>();
        item->charName = part("Name", {0.35f, 0}, {0.83f, 1})->AddComponent<engine::UIText>();
        item->charName->SetAlignment(engine::TextAlignment::MiddleLeft);
        item->charName->SetFontSize(28);
        item->charName->SetColor(engine::Color{0.14f, 0.12f, 0.24f, 1});
        // The locked look and the unusable button go together; `ActivateItem` undoes both.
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
    // Has to be read before `susuImg` is moved into the image below. `HideShowSusu` relies on it
    // later, so that a glass without a picture is never shown.
    hasSusu_ = !susuImg.empty();
    if (susuImage) {
        susuImage->SetSprite(std::move(susuImg));
        susuImage->gameObject().SetActive(hasSusu_);
    }
    if (charName) charName->SetText(std::move(name));
    if (button) {
        // Filling the row again replaces the old listener; otherwise one press would post twice. A
        // `listener_` of 0 means that none is bound yet.
        if (listener_) button->onClick.RemoveListener(listener_);
        // The id is read from `charCID` at the press, not captured here, so a press sends the
        // row's current id.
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
    // A request to show is honoured only if the last setup gave a glass picture.
    if (susuImage) susuImage->gameObject().SetActive(state && hasSusu_);
}

}  // namespace vexor
