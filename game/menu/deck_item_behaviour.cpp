/*
 * Builds and fills the cards of the collection deck and reports taps on them. Build creates the
 * objects greyed, one of the three Setup methods gives the card its contents through Fill, and
 * SetUnlocked lifts the grey. The click listener is added by Fill, so a card that was only built
 * posts nothing.
 */
#include "game/menu/deck_item_behaviour.h"

#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {
namespace {

// Creates a child object with a rectangle and returns its T. When T is UIRect, the rectangle
// itself is returned and no second one is added. The choice is made at compile time, since the two
// branches return different pointer types.
template <class T>
T* Part(engine::Runtime& runtime, engine::GameObject* parent, const char* name, engine::Vec2 position,
        engine::Vec2 size) {
    engine::GameObject* object = runtime.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    if constexpr (std::is_same_v<T, engine::UIRect>)
        return rect;
    else
        return object->AddComponent<T>();
}

}  // namespace

DeckItemBehaviour* DeckItemBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                            const std::string& name) {
    DeckItemBehaviour* item = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        root->AddComponent<engine::UIRect>()->SetSizeDelta({200, 260});
        item = root->AddComponent<DeckItemBehaviour>();
        item->button = root->AddComponent<engine::UIButton>();
        item->cardImage = Part<engine::UIImage>(runtime, root, "Picture", {0, 20}, {180, 200});
        item->susuImage = Part<engine::UIImage>(runtime, root, "Susu", {70, 100}, {40, 48});
        item->textContainerRect =
            Part<engine::UIRect>(runtime, root, "Text", {0, -105}, {kRobotTextWidth, kTextHeight});
        // Level sits inside the text container and is hidden along with it, while Name hangs on
        // the root and so stays visible on a villain's card.
        engine::GameObject* text = &item->textContainerRect->gameObject();
        item->nameText = Part<engine::UIText>(runtime, root, "Name", {0, -80}, {190, 26});
        item->levelText = Part<engine::UIText>(runtime, text, "Level", {0, 0}, {kPowerUpTextWidth, kTextHeight});
        item->cardImage->SetGreyed(true);
        return root;
    });
    return item;
}

void DeckItemBehaviour::Fill(std::string cid, std::string picture, std::string susu, std::string name) {
    CID = std::move(cid);
    if (cardImage) cardImage->SetSprite(std::move(picture));
    if (susuImage) {
        // Tested before susu is moved from below.
        susuImage->gameObject().SetActive(!susu.empty());
        susuImage->SetSprite(std::move(susu));
    }
    if (nameText) nameText->SetText(std::move(name));
    // listener_ holds the listener's id once it is bound, so filling the card again does not make
    // one tap post twice. The listener reads CID at the time of the tap and so posts the latest
    // id.
    if (button && !listener_)
        listener_ = button->onClick.AddListener([this] {
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_DECKITEM_SELECTED, this,
                                                              DvPayload(CID));
        });
}

void DeckItemBehaviour::ShowLevelLine(std::string text, float width) {
    if (levelText) levelText->SetText(std::move(text));
    if (textContainerRect) {
        textContainerRect->SetSizeDelta({width, kTextHeight});
        // Shows the container again in case SetupVillain hid it earlier.
        textContainerRect->gameObject().SetActive(true);
    }
}

void DeckItemBehaviour::SetupRobot(std::string cid, std::string picture, std::string susu, std::string name,
                                   int level) {
    Fill(std::move(cid), std::move(picture), std::move(susu), std::move(name));
    ShowLevelLine("LV. " + std::to_string(level), kRobotTextWidth);
}

void DeckItemBehaviour::SetupPowerUp(std::string cid, std::string picture, std::string susu, std::string name,
                                     std::string effect) {
    Fill(std::move(cid), std::move(picture), std::move(susu), std::move(name));
    ShowLevelLine(std::move(effect), kPowerUpTextWidth);
}

void DeckItemBehaviour::SetupVillain(std::string cid, std::string picture, std::string name) {
    // The empty susu makes Fill hide the milk glass.
    Fill(std::move(cid), std::move(picture), std::string(), std::move(name));
    if (textContainerRect) textContainerRect->gameObject().SetActive(false);
}

void DeckItemBehaviour::SetUnlocked() {
    // Filling the card again leaves this flag and the normal look as they are.
    unlocked_ = true;
    if (cardImage) cardImage->SetGreyed(false);
}

}  // namespace vexor
