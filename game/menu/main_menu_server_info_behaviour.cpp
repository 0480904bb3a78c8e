/*
 * Shows a server message, with text and an optional picture, in a window over a black curtain.
 * Build makes the object tree and leaves window and curtain hidden; while enabled, the component
 * waits for INFOWINDOW_SERVER_INFO, fills the window from the record and shows both, and the close
 * button hides them again. A new message overwrites the previous one, as there is no queue.
 */
#include "game/menu/main_menu_server_info_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/menu/server_message_data_so.h"

namespace vexor {
namespace {

// Accepts null, so a window with some parts left unset still works with the rest.
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Only x and y are used: a position of (10, 20, 5) anchors the rect at (10, 20).
void Place(engine::UIRect* rect, engine::Vec3 position, engine::Vec3 size) {
    if (!rect) return;
    rect->SetAnchoredPosition({position.x, position.y});
    rect->SetSizeDelta({size.x, size.y});
}

}  // namespace

MainMenuServerInfoBehaviour* MainMenuServerInfoBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent) {
    MainMenuServerInfoBehaviour* window = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject("ServerInfoWindow", parent);
        root->AddComponent<engine::UIRect>();
        engine::GameObject* curtain = runtime.CreateGameObject("Curtain", root);
        curtain->AddComponent<engine::UIImage>();
        engine::GameObject* main = runtime.CreateGameObject("Window", root);
        main->AddComponent<engine::UIRect>();
        engine::GameObject* text = runtime.CreateGameObject("Text", main);
        engine::GameObject* picture = runtime.CreateGameObject("Picture", main);
        engine::GameObject* close = runtime.CreateGameObject("Close", main);
        close->AddComponent<engine::UIRect>();
        // The component sits on the root, not on the window object, because closing deactivates
        // the window and the curtain while the root must stay active to receive the next message.
        window = root->AddComponent<MainMenuServerInfoBehaviour>();
        window->mainWindowObject = main;
        window->BlackCurtain = curtain;
        window->informationWindowTextRect = text->AddComponent<engine::UIRect>();
        window->informationWindowText = text->AddComponent<engine::UIText>();
        window->serverInfoImageRect = picture->AddComponent<engine::UIRect>();
        window->serverInfoImage = picture->AddComponent<engine::UIImage>();
        // The listener keeps a plain pointer to the component; button and component belong to the
        // same tree under the root.
        close->AddComponent<engine::UIButton>()->onClick.AddListener([window] { window->CloseButton(); });
        main->SetActive(false);
        curtain->SetActive(false);
        return root;
    });
    return window;
}

void MainMenuServerInfoBehaviour::CloseButton() {
    Show(mainWindowObject, false);
    Show(BlackCurtain, false);
}

void MainMenuServerInfoBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&MainMenuServerInfoBehaviour::OnServerInfo>(this),
                                                 DvMessageCenter::INFOWINDOW_SERVER_INFO);
}

void MainMenuServerInfoBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&MainMenuServerInfoBehaviour::OnServerInfo>(this),
                                                    DvMessageCenter::INFOWINDOW_SERVER_INFO);
}

void MainMenuServerInfoBehaviour::OnServerInfo(DvSender, const DvPayload& e) {
    const ServerInfoData* info = e.GetRecord<ServerInfoData>();
    if (!info) {
        runtime().log().Warning("server info window: INFOWINDOW_SERVER_INFO without a server-info record");
        return;
    }
    // Without a picture the old sprite and placement stay as they are, and the next step hides the
    // image, so an earlier message's picture does not appear beside the new text.
    if (info->hasImg) {
        if (serverInfoImage) serverInfoImage->SetSprite(info->infoImage);
        Place(serverInfoImageRect, info->imgPos, info->imgSize);
    }
    if (serverInfoImage) Show(&serverInfoImage->gameObject(), info->hasImg);
    if (informationWindowText) informationWindowText->SetText(info->infoText);
    Place(informationWindowTextRect, info->textPos, info->textSize);
    // Shown last, once text, picture and placement are all set.
    Show(mainWindowObject, true);
    Show(BlackCurtain, true);
}

}  // namespace vexor
