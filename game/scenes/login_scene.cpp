/*
 * Builds the login screen: two forms over one shared pair of buttons, a question panel, and the
 * login manager that receives them. The local helpers each make one kind of control, and
 * BuildLoginScene nests these controls under the canvas. It then hands their pointers to the panel
 * and login behaviours, and last of all routes the clicks of four buttons to the login manager.
 * The behaviours keep plain pointers into this object tree, so the controls must exist before they
 * are assigned.
 */
#include "game/scenes/login_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/online/login_manager_behaviour.h"
#include "game/online/register_info_panel_behaviour.h"
#include "game/scenes/scene_style.h"

namespace vexor {

namespace {

// The other helpers start from this one, so each of their controls has a UIRect before its further
// components are added.
engine::GameObject* Rect(engine::Runtime& runtime, const char* name, engine::GameObject* parent, engine::Vec2 size,
                         engine::Vec2 position = {}) {
    engine::GameObject* object = runtime.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return object;
}

// The 800 by 60 size is only a starting size: the form titles and the question are placed again by
// their callers, while button captions are left to style::Button.
engine::UIText* Label(engine::Runtime& runtime, const char* name, engine::GameObject* parent, std::string text) {
    auto* label = Rect(runtime, name, parent, {800, 60})->AddComponent<engine::UIText>();
    label->SetText(std::move(text));
    style::Type(&label->gameObject(), 30, style::kInk);
    return label;
}

// The image and the caption come first, so that both exist when style::Button runs. The returned
// component serves two uses: its onClick takes the listener, and its gameObject() goes to the
// behaviours.
engine::UIButton* Button(engine::Runtime& runtime, const char* name, engine::GameObject* parent, std::string caption,
                         engine::Vec2 position, engine::Color face) {
    engine::GameObject* object = Rect(runtime, name, parent, {240, 80}, position);
    object->AddComponent<engine::UIImage>();
    Label(runtime, "Label", object, std::move(caption));
    style::Button(object, face, 30, engine::Color::White());
    return object->AddComponent<engine::UIButton>();
}

engine::UIInputField* Input(engine::Runtime& runtime, const char* name, engine::GameObject* parent,
                            engine::Vec2 position, engine::UIContentType type, int limit, float width = 560) {
    // The typed text is given 32 units less width than the field, so a field of 220 shows its text
    // in 188.
    engine::GameObject* object = Rect(runtime, name, parent, {width, 72}, position);
    style::Paint(object, style::kField);
    auto* field = object->AddComponent<engine::UIInputField>();
    field->SetContentType(type);
    field->SetCharacterLimit(limit);
    // What the player typed, shown in the field.
    engine::GameObject* shown = Rect(runtime, "Text", object, {width - 32, 72});
    auto* text = shown->AddComponent<engine::UIText>();
    style::Type(shown, 32, style::kInk, engine::TextAlignment::MiddleLeft);
    text->SetWrap(false);
    // The pointer is captured by value, because the listener runs long after the local variable is
    // gone.
    field->onValueChanged.AddListener([text](const std::string& value) { text->SetText(value); });
    return field;
}

}  // namespace

void BuildLoginScene(engine::Runtime& runtime) {
    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    style::FitScreen(canvas);
    style::Backdrop(runtime, canvas, style::kSky);
    engine::GameObject* heading = Rect(runtime, "Heading", canvas, {1100, 110}, {0, 270});
    heading->AddComponent<engine::UIText>()->SetText("Brivanta Vexor Nebula");
    style::Type(heading, 52, style::kSun);

    // Both forms and their two buttons sit under this one group, which the question panel receives
    // as its lockedGroup. The question panel itself is a child of the canvas, so its own buttons
    // stay outside the group.
    engine::GameObject* forms = Rect(runtime, "Forms", canvas, style::kScreen);
    auto* formsGroup = forms->AddComponent<engine::CanvasGroup>();

    engine::GameObject* userNameWindow = Rect(runtime, "RegisterUserName", forms, {820, 300}, {0, 40});
    style::Paint(userNameWindow, style::kPanel);
    Label(runtime, "Title", userNameWindow, "Masukkan username kamu");
    style::Place(userNameWindow->FindChild("Title"), {0, 80}, {760, 70});
    // The server takes user names of 1 to 64 characters.
    auto* userNameInput =
        Input(runtime, "UserNameInput", userNameWindow, {0, -30}, engine::UIContentType::Standard, 64);

    // This form has the same size and place as the user-name form, so the two overlap exactly.
    // Neither is hidden here; the login manager gets both.
    engine::GameObject* ageWindow = Rect(runtime, "RegisterAge", forms, {820, 300}, {0, 40});
    style::Paint(ageWindow, style::kPanel);
    Label(runtime, "Title", ageWindow, "Masukkan bulan dan tahun lahir kamu");
    style::Place(ageWindow->FindChild("Title"), {0, 80}, {760, 70});
    // The limits bound the length only: two characters are enough for month 12, four for a year
    // such as 2010.
    auto* monthInput =
        Input(runtime, "MonthInput", ageWindow, {-150, -30}, engine::UIContentType::Integer, 2, 220);
    auto* yearInput = Input(runtime, "YearInput", ageWindow, {150, -30}, engine::UIContentType::Integer, 4, 260);

    auto* ok = Button(runtime, "OK", forms, "OK", {150, -200}, style::kLeaf);
    auto* skip = Button(runtime, "Lewati", forms, "Lewati", {-150, -200}, style::kBerry);

    engine::GameObject* infoObject = Rect(runtime, "InfoPanel", canvas, style::kScreen);
    auto* panel = infoObject->AddComponent<RegisterInfoPanelBehaviour>();
    engine::GameObject* curtain = Rect(runtime, "Curtain", infoObject, style::kScreen);
    curtain->AddComponent<engine::UIImage>()->SetColor(style::kShade);
    // The panel starts with a height of 0, and its rect is handed to the panel behaviour below.
    // The question and the buttons are placed by offsets from it, not by its height.
    engine::GameObject* panelObject = Rect(runtime, "Panel", infoObject, {900, 0});
    style::Paint(panelObject, style::kPanel);
    auto* question = Label(runtime, "Question", panelObject, "");
    style::Place(&question->gameObject(), {0, 50}, {820, 160});
    auto* infoOk = Button(runtime, "OK", panelObject, "OK", {150, -120}, style::kLeaf);
    auto* infoCancel = Button(runtime, "Cancel", panelObject, "Batal", {-150, -120}, style::kBerry);
    panel->panelRect = panelObject->GetComponent<engine::UIRect>();
    panel->blackCurtaint = curtain;
    panel->OKButton = &infoOk->gameObject();
    panel->CancelButton = &infoCancel->gameObject();
    panel->questionText = question;
    panel->lockedGroup = formsGroup;

    // Built with no parent, as is the curtain below, so neither belongs to this canvas, and a path
    // to them does not start with "Canvas/".
    style::InformationWindow(&InformationWindowBehaviour::Build(runtime, nullptr)->gameObject());
    // Closed as the scene opens; the login opens it when it starts.
    style::Curtain(&ChangeSceneClosureBehaviour::Build(runtime, nullptr)->gameObject());

    auto* login = runtime.CreateGameObject("LoginManager")->AddComponent<LoginManagerBehaviour>();
    login->registerUserNameWindow = userNameWindow;
    login->userNameInput = userNameInput;
    login->registerAgeWindow = ageWindow;
    login->monthInput = monthInput;
    login->yearInput = yearInput;
    login->OKButton = &ok->gameObject();
    login->LewatiButton = &skip->gameObject();
    login->regInfoPanel = panel;

    // Two buttons are named "OK" and lead to different methods: the one under Forms calls
    // ButtonOK, the one under InfoPanel/Panel calls ButtonInfoOK. The listeners hold the bare
    // login pointer, so the login manager has to live as long as the buttons can be pressed.
    ok->onClick.AddListener([login] { login->ButtonOK(); });
    skip->onClick.AddListener([login] { login->ButtonLewati(); });
    infoOk->onClick.AddListener([login] { login->ButtonInfoOK(); });
    infoCancel->onClick.AddListener([login] { login->ButtonInfoCancel(); });
}

}  // namespace vexor
