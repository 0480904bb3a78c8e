/*
 * Builds and runs one selectable card. Build lays out its images and texts and stores them in the
 * fields the other methods use. A card wakes dimmed and untappable, and ActivateItem brightens it
 * and enables its button. While enabled, it shows or hides its selection frame as the selected
 * page changes, and a tap records the card with the game master before notifying the menu.
 */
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
    // Set inside the callback and returned once the tree is built.
    PowerUPItemBehaviour* item = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        // A card is a page of its list: it fills the list's view.
        auto* card = root->AddComponent<engine::UIRect>();
        card->SetAnchors({0, 0}, {1, 1});
        // With stretched anchors the size delta adjusts the parent's size: a page 400 units wide
        // gives a card 360 wide.
        card->SetSizeDelta({-40, -40});
        item = root->AddComponent<PowerUPItemBehaviour>();
        item->button = root->AddComponent<engine::UIButton>();
        // The card's parts, placed as fractions of the card (which fills its page): the picture above, the name
        // and detail bands below it, the milk glass in the upper right corner; the selection frame rims the card.
        auto part = [&](const char* child, engine::Vec2 from, engine::Vec2 to, engine::Vec2 grow = {0, 0}) {
            engine::GameObject* object = runtime.CreateGameObject(child, root);
            auto* rect = object->AddComponent<engine::UIRect>();
            rect->SetAnchors(from, to);
            rect->SetSizeDelta(grow);
            return object;
        };
        auto image = [&](const char* child, engine::Vec2 from, engine::Vec2 to, engine::Vec2 grow = {0, 0}) {
            return part(child, from, to, grow)->AddComponent<engine::UIImage>();
        };
        auto text = [&](const char* child, engine::Vec2 from, engine::Vec2 to) {
            return part(child, from, to)->AddComponent<engine::UIText>();
        };
        // Grows past the card by 16 units in each direction's total size, so it stays visible
        // around the background, which covers the card exactly.
        item->selectionFrame = image("SelectionFrame", {0, 0}, {1, 1}, {16, 16});
        item->background = image("Background", {0, 0}, {1, 1});
        // Heights count from the bottom: details take 0.04 to 0.25, the name 0.27 to 0.38 and the
        // picture 0.40 to 0.95, leaving gaps of 0.02 between them.
        item->charImage = image("Picture", {0.15f, 0.40f}, {0.85f, 0.95f});
        item->nameFrame = image("NameFrame", {0.05f, 0.27f}, {0.95f, 0.38f});
        // Uses the same box as NameFrame, as Detail does with DetailFrame; move each pair
        // together.
        item->nameText = text("Name", {0.05f, 0.27f}, {0.95f, 0.38f});
        item->susuImage = image("Susu", {0.80f, 0.80f}, {0.96f, 0.97f});
        item->detailFrame = image("DetailFrame", {0.05f, 0.04f}, {0.95f, 0.25f});
        item->detailText = text("Detail", {0.05f, 0.04f}, {0.95f, 0.25f});
        for (engine::UIText* label : {item->nameText, item->detailText})
            label->SetAlignment(engine::TextAlignment::MiddleCenter);
        item->nameText->SetFontSize(30);
        item->detailText->SetFontSize(26);
        return root;
    });
    return item;
}

// The click listener is added here once, and the button's interactable flag decides whether taps
// reach it, so ActivateItem has no listener to add.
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

// Has to mirror OnEnable's handler and notification name for the registration to be taken back.
void PowerUPItemBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&PowerUPItemBehaviour::OnSelectionChanged>(this),
                                                    DvMessageCenter::UIBUTTON_SELECTION_CHANGED);
}

// Equal red, green and blue give a grey level with alpha kept at 1; a value of 1 is white. Null
// parts are skipped, so a card may lack some of them.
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
    // Each card compares the announced page with its own selectionID, so no card needs to know the
    // others. A payload without a 32-bit integer leaves the frame as it was.
    if (page && selectionFrame) selectionFrame->gameObject().SetActive(*page == selectionID);
}

void PowerUPItemBehaviour::OnTap() {
    runtime().log().Info("pencet");
    // Stored before the post, so an observer that reads selectedPowerUp while handling the
    // notification finds this card. Without a game master the choice is not recorded, but the
    // notification still goes out.
    if (GameMaster* master = GameMaster::instance) master->selectedPowerUp = CardID;
    // The literal name: the menu's choice of the open panel.
    DvNotificationCenter::instance().PostNotification(std::string_view("UIBUTTON_GAMEPARAM_SELECT"), this,
                                                      DvPayload(0));
}

}  // namespace vexor
