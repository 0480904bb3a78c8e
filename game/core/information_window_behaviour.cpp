/*
 * Shows the modal message window and turns presses of its answer buttons into notifications. Build
 * makes the object tree and wires it. While enabled, the behaviour listens for two posts: a
 * content update fills the text, picture and buttons through Apply, and a state update shows or
 * hides the window and curtain. The last full request stays in windowData, which the curtain and
 * the picture layout read later, so content should arrive before the state update that shows it.
 * Appended text is kept apart from that stored request.
 */
#include "game/core/information_window_behaviour.h"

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
// Picture layout: picture 0 and every other picture, landscape and portrait.
constexpr float kSizeFirst = 300, kSizeOther = 350;
constexpr float kLandscapeXFirst = -359, kLandscapeXOther = -311, kLandscapeY = 20;
constexpr float kPortraitX = 8, kPortraitY = -300;
}  // namespace

// Gathers the pointers while the tree is created inside runtime.Build, then hands out the
// behaviour through the captured window variable. The callback itself returns the root object.
InformationWindowBehaviour* InformationWindowBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                                              std::vector<std::string> pictures) {
    InformationWindowBehaviour* window = nullptr;
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject("InformationWindow", parent);
        root->AddComponent<engine::UIRect>();
        engine::GameObject* curtain = runtime.CreateGameObject("Curtain", root);
        curtain->AddComponent<engine::UIImage>();
        engine::GameObject* main = runtime.CreateGameObject("Window", root);
        main->AddComponent<engine::UIRect>();
        engine::GameObject* text = runtime.CreateGameObject("Text", main);
        text->AddComponent<engine::UIText>();
        engine::GameObject* picture = runtime.CreateGameObject("Picture", main);
        picture->AddComponent<engine::UIRect>();
        picture->AddComponent<engine::UIImage>();
        engine::GameObject* buttons = runtime.CreateGameObject("Buttons", main);
        // The caption object must keep the name Label, because the wiring below finds it by that
        // name under each button.
        auto makeButton = [&](const char* name) {
            engine::GameObject* button = runtime.CreateGameObject(name, buttons);
            button->AddComponent<engine::UIButton>();
            runtime.CreateGameObject("Label", button)->AddComponent<engine::UIText>();
            return button;
        };
        engine::GameObject* a = makeButton("A");
        engine::GameObject* b = makeButton("B");
        engine::GameObject* close = runtime.CreateGameObject("Close", main);
        close->AddComponent<engine::UIButton>();
        // The behaviour sits on the root, not on Window. Hiding the window therefore leaves its
        // own object active, and it can still receive the post that shows it again.
        window = root->AddComponent<InformationWindowBehaviour>();
        // Awake binds the presses through these fields, so they have to be filled before it runs.
        // A button field that is still null then gets no listener.
        window->mainWindowObject = main;
        window->BlackCurtain = curtain;
        window->informationWindowText = text;
        window->characterImage = picture;
        window->buttonPanel = buttons;
        window->buttonA = a;
        window->buttonAText = a->FindChild("Label");
        window->buttonB = b;
        window->buttonBText = b->FindChild("Label");
        window->closeBtn = close;
        window->charImage = std::move(pictures);
        main->SetActive(false);
        curtain->SetActive(false);
        return root;
    });
    return window;
}

// Each listener captures this and a member pointer, so one helper serves three buttons. A missing
// object or one without a UIButton is skipped silently, which lets a window be configured with
// fewer parts.
void InformationWindowBehaviour::Awake() {
    auto bind = [this](engine::GameObject* object, void (InformationWindowBehaviour::*press)()) {
        if (!object) return;
        if (auto* button = object->GetComponent<engine::UIButton>()) button->onClick.AddListener([this, press] {
            (this->*press)();
        });
    };
    bind(buttonA, &InformationWindowBehaviour::PressButtonA);
    bind(buttonB, &InformationWindowBehaviour::PressButtonB);
    bind(closeBtn, &InformationWindowBehaviour::CloseButton);
}

// Places the picture before the first request arrives, using the stored request. With a fresh
// windowData that is picture 0, and after a re-enable it is the last picture asked for.
void InformationWindowBehaviour::OnEnable() {
    LayOutPicture(windowData.charImage);
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&InformationWindowBehaviour::OnContentUpdate>(this),
                    DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    bus.AddObserver(DvHandler::Of<&InformationWindowBehaviour::OnStateUpdate>(this),
                    DvMessageCenter::INFOWINDOW_STATE_UPDATE);
}

// Mirrors OnEnable: the same handler and name pairs must be removed here, or a disabled window
// would go on receiving posts. Add any new observer in both methods.
void InformationWindowBehaviour::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&InformationWindowBehaviour::OnContentUpdate>(this),
                       DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    bus.RemoveObserver(DvHandler::Of<&InformationWindowBehaviour::OnStateUpdate>(this),
                       DvMessageCenter::INFOWINDOW_STATE_UPDATE);
}

void InformationWindowBehaviour::OnContentUpdate(DvSender, const DvPayload& e) {
    const auto* request = e.GetRecord<InformationWindowData>();
    if (!request) {
        runtime().log().Warning("information window: a content update without a request record was ignored");
        return;
    }
    Apply(*request);
}

// Handles two kinds of request. An append only rewrites the label and returns early, so the window
// id, picture, buttons and windowData stay those of the last full request. A full request replaces
// all of that and ends any running append.
void InformationWindowBehaviour::Apply(const InformationWindowData& request) {
    auto* text = informationWindowText ? informationWindowText->GetComponent<engine::UIText>() : nullptr;
    if (request.appendInfo) {
        // A second append replaces the first: the base text is kept from before the first.
        if (!haveAppend) {
            // The label is the source of the base text when there is one; the stored request
            // stands in when there is no label.
            originalMessage = text ? text->text() : windowData.informationText;
            haveAppend = true;
        }
        // With a base of "Ready?", an append of " 3" gives "Ready? 3", and a following append of "
        // 2" gives "Ready? 2", not "Ready? 3 2".
        if (text) text->SetText(originalMessage + request.informationText);
        return;
    }
    // Drops the old base text, so the next append starts from the message set below.
    haveAppend = false;
    originalMessage.clear();
    windowData = request;
    questionID = request.questionID;
    if (characterImage) {
        if (auto* image = characterImage->GetComponent<engine::UIImage>()) {
            // The index is checked against the configured list before use: with four pictures 0 to
            // 3 are known, while -1 and 4 are not. An unknown index is logged only if the list has
            // entries, so a window configured without pictures stays quiet.
            const bool known = request.charImage >= 0 && static_cast<std::size_t>(request.charImage) < charImage.size();
            if (!known && !charImage.empty())
                runtime().log().Error("information window: no character picture " + std::to_string(request.charImage));
            image->SetSprite(known ? charImage[static_cast<std::size_t>(request.charImage)] : std::string());
            // Without a picture the window shows none, rather than a blank square over its text.
            image->SetEnabled(known);
        }
    }
    // Runs for unknown indexes too; they get the layout of the other pictures, though the image is
    // disabled.
    LayOutPicture(request.charImage);
    if (text) text->SetText(request.informationText);
    SetText(buttonAText, request.buttonAText);
    SetText(buttonBText, request.buttonBText);
    Show(buttonPanel, request.showButtonPanel);
    Show(buttonA, request.showButtonA);
    Show(buttonB, request.showButtonB);
    Show(closeBtn, request.closeBut);
}

// Carries only a bool; whether the curtain appears comes from the last full request. Showing with
// useCurtaint false also hides a curtain left over from an earlier message.
void InformationWindowBehaviour::OnStateUpdate(DvSender, const DvPayload& e) {
    const auto* shown = e.TryGet<bool>();
    if (!shown) {
        runtime().log().Warning("information window: a state update without a bool was ignored");
        return;
    }
    Show(mainWindowObject, *shown);
    Show(BlackCurtain, *shown && windowData.useCurtaint);
}

// Acts on the objects directly and posts nothing, so controllers get no notification of the
// closing from here. The stored request and append state are kept.
void InformationWindowBehaviour::CloseButton() {
    Show(mainWindowObject, false);
    Show(BlackCurtain, false);
}

// Pairs the button with the id of the last full request, so a controller can tell which question
// was answered. With id 7, pressing B posts (7, 1).
void InformationWindowBehaviour::Answer(int button) {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE, this,
                                                      DvPayload(DvIntPair{questionID, button}));
}

// Picture 0 has its own size and landscape position: 300 square at x -359, against 350 at -311 for
// the rest. In portrait the position is shared and only the size differs.
void InformationWindowBehaviour::LayOutPicture(int picture) {
    if (!characterImage) return;
    auto* rect = characterImage->GetComponent<engine::UIRect>();
    if (!rect) return;
    const bool first = picture == 0;
    const float size = first ? kSizeFirst : kSizeOther;
    rect->SetSizeDelta({size, size});
    if (isVertical)
        rect->SetAnchoredPosition({kPortraitX, kPortraitY});
    else
        rect->SetAnchoredPosition({first ? kLandscapeXFirst : kLandscapeXOther, kLandscapeY});
}

void InformationWindowBehaviour::Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void InformationWindowBehaviour::SetText(engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->GetComponent<engine::UIText>()) label->SetText(text);
}

}  // namespace vexor
