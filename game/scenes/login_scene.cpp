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

namespace vexor {

namespace {

engine::GameObject* Rect(engine::Runtime& runtime, const char* name, engine::GameObject* parent, engine::Vec2 size,
                         engine::Vec2 position = {}) {
    engine::GameObject* object = runtime.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return object;
}

engine::UIText* Label(engine::Runtime& runtime, const char* name, engine::GameObject* parent, std::string text) {
    auto* label = Rect(runtime, name, parent, {800, 60})->AddComponent<engine::UIText>();
    label->SetText(std::move(text));
    return label;
}

engine::UIButton* Button(engine::Runtime& runtime, const char* name, engine::GameObject* parent, std::string caption,
                         engine::Vec2 position) {
    engine::GameObject* object = Rect(runtime, name, parent, {260, 90}, position);
    object->AddComponent<engine::UIImage>();
    Label(runtime, "Label", object, std::move(caption));
    return object->AddComponent<engine::UIButton>();
}

engine::UIInputField* Input(engine::Runtime& runtime, const char* name, engine::GameObject* parent,
                            engine::Vec2 position, engine::UIContentType type, int limit) {
    engine::GameObject* object = Rect(runtime, name, parent, {600, 80}, position);
    object->AddComponent<engine::UIImage>();
    auto* field = object->AddComponent<engine::UIInputField>();
    field->SetContentType(type);
    field->SetCharacterLimit(limit);
    return field;
}

}  // namespace

void BuildLoginScene(engine::Runtime& runtime) {
    engine::GameObject* canvas = Rect(runtime, "Canvas", nullptr, {1920, 1080});

    engine::GameObject* forms = Rect(runtime, "Forms", canvas, {1920, 1080});
    auto* formsGroup = forms->AddComponent<engine::CanvasGroup>();

    engine::GameObject* userNameWindow = Rect(runtime, "RegisterUserName", forms, {900, 400}, {0, 100});
    Label(runtime, "Title", userNameWindow, "Masukkan username kamu");
    // The server takes user names of 1 to 64 characters.
    auto* userNameInput =
        Input(runtime, "UserNameInput", userNameWindow, {0, -60}, engine::UIContentType::Standard, 64);

    engine::GameObject* ageWindow = Rect(runtime, "RegisterAge", forms, {900, 400}, {0, 100});
    Label(runtime, "Title", ageWindow, "Masukkan bulan dan tahun lahir kamu");
    auto* monthInput = Input(runtime, "MonthInput", ageWindow, {-160, -60}, engine::UIContentType::Integer, 2);
    auto* yearInput = Input(runtime, "YearInput", ageWindow, {160, -60}, engine::UIContentType::Integer, 4);

    auto* ok = Button(runtime, "OK", forms, "OK", {160, -250});
    auto* skip = Button(runtime, "Lewati", forms, "Lewati", {-160, -250});

    engine::GameObject* infoObject = Rect(runtime, "InfoPanel", canvas, {1920, 1080});
    auto* panel = infoObject->AddComponent<RegisterInfoPanelBehaviour>();
    engine::GameObject* curtain = Rect(runtime, "Curtain", infoObject, {1920, 1080});
    curtain->AddComponent<engine::UIImage>()->SetColor(engine::Color{0, 0, 0, 0.6f});
    engine::GameObject* panelObject = Rect(runtime, "Panel", infoObject, {900, 0});
    panelObject->AddComponent<engine::UIImage>();
    auto* question = Label(runtime, "Question", panelObject, "");
    auto* infoOk = Button(runtime, "OK", panelObject, "OK", {160, -120});
    auto* infoCancel = Button(runtime, "Cancel", panelObject, "Batal", {-160, -120});
    panel->panelRect = panelObject->GetComponent<engine::UIRect>();
    panel->blackCurtaint = curtain;
    panel->OKButton = &infoOk->gameObject();
    panel->CancelButton = &infoCancel->gameObject();
    panel->questionText = question;
    panel->lockedGroup = formsGroup;

    InformationWindowBehaviour::Build(runtime, nullptr);
    // Closed as the scene opens; the login opens it when it starts.
    ChangeSceneClosureBehaviour::Build(runtime, nullptr);

    auto* login = runtime.CreateGameObject("LoginManager")->AddComponent<LoginManagerBehaviour>();
    login->registerUserNameWindow = userNameWindow;
    login->userNameInput = userNameInput;
    login->registerAgeWindow = ageWindow;
    login->monthInput = monthInput;
    login->yearInput = yearInput;
    login->OKButton = &ok->gameObject();
    login->LewatiButton = &skip->gameObject();
    login->regInfoPanel = panel;

    ok->onClick.AddListener([login] { login->ButtonOK(); });
    skip->onClick.AddListener([login] { login->ButtonLewati(); });
    infoOk->onClick.AddListener([login] { login->ButtonInfoOK(); });
    infoCancel->onClick.AddListener([login] { login->ButtonInfoCancel(); });
}

}  // namespace vexor
