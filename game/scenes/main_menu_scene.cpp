#include "game/scenes/main_menu_scene.h"

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/menu/main_menu_behaviour.h"
#include "game/menu/main_menu_server_info_behaviour.h"
#include "game/menu/menu_settings.h"
#include "game/menu/option_master_control.h"
#include "game/menu/select_char_master_controller.h"
#include "game/menu/select_gym_master_controll.h"
#include "game/menu/select_map_master_controller.h"
#include "game/menu/select_power_up_behaviour.h"
#include "game/menu/ui_button_behaviour.h"
#include "game/scenes/collection_panels.h"

namespace vexor {
namespace {

using engine::GameObject;
using engine::Runtime;

GameObject* Node(Runtime& rt, GameObject* parent, const std::string& name) {
    GameObject* object = rt.CreateGameObject(name, parent);
    object->AddComponent<engine::UIRect>();
    return object;
}

engine::UIText* Label(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text) {
    auto* label = Node(rt, parent, name)->AddComponent<engine::UIText>();
    label->SetText(text);
    return label;
}

/// A button with a caption; with a kind other than NONE, a generic menu button posting its kind with `parameter`.
GameObject* Button(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                   UIButtonID kind = UIButtonID::NONE, int parameter = 0) {
    GameObject* object = Node(rt, parent, name);
    object->AddComponent<engine::UIImage>();
    object->AddComponent<engine::UIButton>();
    Label(rt, object, "Label", caption);
    if (kind != UIButtonID::NONE) {
        auto* generic = object->AddComponent<UIButtonBehaviour>();
        generic->buttonID = kind;
        generic->parameter = parameter;
    }
    return object;
}

GameObject* BackButton(Runtime& rt, GameObject* panel) {
    return Button(rt, panel, "Back", "Kembali", UIButtonID::BACK_BUTTON);
}

const std::array<std::string, 4> kMilkGlasses = {"SUSU_GELAS_0", "SUSU_GELAS_1", "SUSU_GELAS_2", "SUSU_GELAS_3"};

GameObject* BuildMainPanel(Runtime& rt, GameObject* canvas, MainMenuBehaviour& menu) {
    GameObject* panel = Node(rt, canvas, "MainPanel");
    const auto chPanel = UIButtonID::MAINMENU_CHPANEL;
    const auto param = UIButtonID::GAMEPARAM_SELECT;
    Button(rt, panel, "Play", "Main", chPanel, static_cast<int>(MenuPanelTypes::SELECT_MAP));
    Button(rt, panel, "Gym", "Brivanta Gym", chPanel, static_cast<int>(MenuPanelTypes::VEXOR_GYM));
    Button(rt, panel, "Deck", "Koleksi Kivets", chPanel, static_cast<int>(MenuPanelTypes::KIVETS_DECK));
    Button(rt, panel, "Leaderboard", "Leaderboard", chPanel, static_cast<int>(MenuPanelTypes::LEADER_BOARD));
    Button(rt, panel, "Options", "Pengaturan", chPanel, static_cast<int>(MenuPanelTypes::OPTIONS));
    Button(rt, panel, "FunZone", "Fun Zone", param, 0);
    Button(rt, panel, "ScanPoster", "Scan Poster", param, 1);
    Button(rt, panel, "Info", "Info", param, 2);
    GameObject* info = Node(rt, panel, "InfoPanel");
    Label(rt, info, "Text", "Scan Kivets di kemasan Brivanta untuk membuka Vexor baru!");
    Button(rt, info, "Close", "Tutup")->GetComponent<engine::UIButton>()->onClick.AddListener([info] {
        info->SetActive(false);
    });
    info->SetActive(false);
    menu.infoPanel = info;
    return panel;
}

GameObject* BuildMapPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "MapPanel");
    auto* controller = panel->AddComponent<SelectMapMasterController>();
    const char* names[] = {"CITY", "COUNTRY SIDE", "DESERT", "FINAL"};
    for (int i = 0; i < 4; ++i) {
        // Locked until the panel opens it: -(i + 1) names the hint of this map.
        GameObject* map =
            Button(rt, panel, "Map" + std::to_string(i + 1), names[i], UIButtonID::GAMEPARAM_SELECT, -(i + 1));
        map->GetComponent<engine::UIRect>()->SetAnchoredPosition({-360.0f + 240.0f * static_cast<float>(i), 0});
        map->GetComponent<engine::UIImage>()->SetGreyed(true);
        controller->mapButtons.push_back(map);
    }
    GameObject* notice = Node(rt, panel, "Notice");
    controller->notice = notice;
    controller->noticeText01 = Label(rt, notice, "Text1", "");
    controller->noticeText02 = Label(rt, notice, "Text2", "");
    notice->SetActive(false);
    BackButton(rt, panel);
    return panel;
}

engine::PageSnapper* Pages(Runtime& rt, GameObject* panel, engine::SnapAxis axis, engine::Vec2 size) {
    GameObject* view = Node(rt, panel, "Pages");
    view->GetComponent<engine::UIRect>()->SetSizeDelta(size);
    auto* snapper = view->AddComponent<engine::PageSnapper>();
    snapper->axis = axis;
    snapper->content = Node(rt, view, "Content");
    return snapper;
}

GameObject* BuildPowerUpPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "PowerUpPanel");
    auto* controller = panel->AddComponent<SelectPowerUpBehaviour>();
    controller->snapper = Pages(rt, panel, engine::SnapAxis::Horizontal, {480, 600});
    GameObject* previous = Button(rt, panel, "Previous", "<");
    GameObject* next = Button(rt, panel, "Next", ">");
    controller->snapper->previousButton = previous->GetComponent<engine::UIButton>();
    controller->snapper->nextButton = next->GetComponent<engine::UIButton>();
    controller->previousArrow = previous;
    controller->nextArrow = next;
    controller->selectionFrameSprites = {"POWERUP_SELECT", "POWERUP_SELECT_SPECIAL"};
    controller->backgroundSprites = {"POWERUP_BG", "POWERUP_BG_SPECIAL"};
    controller->nameFrameSprites = {"POWERUP_NAME", "POWERUP_NAME_SPECIAL"};
    controller->detailFrameSprites = {"POWERUP_DETAIL", "POWERUP_DETAIL_SPECIAL"};
    controller->susuGelas = kMilkGlasses;
    const auto param = UIButtonID::GAMEPARAM_SELECT;
    Button(rt, panel, "Skip", "Main tanpa Power Up", param, 1);
    Button(rt, panel, "Scan", "Scan Kivets", param, 2);
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildCharacterPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "CharacterPanel");
    auto* controller = panel->AddComponent<SelectCharMasterController>();
    controller->snapper = Pages(rt, panel, engine::SnapAxis::Vertical, {400, 640});
    controller->susuSprite = kMilkGlasses;
    controller->nameText = Label(rt, panel, "Name", "");
    controller->levelText = Label(rt, panel, "Level", "");
    controller->expBar = Node(rt, panel, "ExpBar")->AddComponent<engine::UISlider>();
    controller->expBar->SetRange(0, 100);
    controller->modelContainer = rt.CreateGameObject("PoseContainer", panel);
    const auto param = UIButtonID::GAMEPARAM_SELECT;
    Button(rt, panel, "Play", "Mulai", param, 0);
    Button(rt, panel, "Scan", "Scan Kivets", param, 1);
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildGymPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "GymPanel");
    auto* controller = panel->AddComponent<SelectGymMasterControll>();
    const char* names[] = {"Dance", "PumpUp", "ChainReaction"};
    const char* captions[] = {"Vexor Dance", "Vexor Pump Up", "Vexor Chain Reaction"};
    for (int i = 0; i < 3; ++i) {
        GameObject* gym = Button(rt, panel, names[i], captions[i], UIButtonID::GAMEPARAM_SELECT, i);
        Node(rt, gym, "Lock")->AddComponent<engine::UIImage>()->SetSprite("GYM_LOCK");
        Label(rt, gym, "LockText", "Terkunci");
        gym->GetComponent<engine::UIImage>()->SetGreyed(true);
        gym->GetComponent<engine::UIButton>()->SetInteractable(false);
        controller->gymButtonImage.push_back(gym);
    }
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildOptionsPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "OptionsPanel");
    OptionMasterControl::Build(rt, panel, MenuSettings::Builtin().promotionSiteUrl);
    BackButton(rt, panel);
    return panel;
}

}  // namespace

void BuildMainMenuScene(Runtime& runtime) {
    runtime.Build([&] {
        GameObject* canvas = runtime.CreateGameObject("Canvas");
        canvas->AddComponent<engine::UIRect>()->SetSizeDelta({1280, 720});
        auto* menu = runtime.CreateGameObject("MainMenu")->AddComponent<MainMenuBehaviour>();
        menu->promotionSiteUrl = MenuSettings::Builtin().promotionSiteUrl;
        const std::array<GameObject*, MainMenuBehaviour::kPanelCount> panels = {
            BuildMainPanel(runtime, canvas, *menu),
            BuildMapPanel(runtime, canvas),
            BuildPowerUpPanel(runtime, canvas),
            BuildCharacterPanel(runtime, canvas),
            BuildDeckPanel(runtime, canvas, kMilkGlasses, MenuSettings::Builtin().combinerList),
            BuildGymPanel(runtime, canvas),
            BuildLeaderboardPanel(runtime, canvas),
            BuildOptionsPanel(runtime, canvas),
        };
        for (GameObject* panel : panels)
            panel->SetActive(false);
        menu->mainMenuPanels = panels;
        // Closed as the scene opens: the menu opens it with its first panel, and closes it before every panel
        // change and before leaving. Dialogs are drawn above it.
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        MainMenuServerInfoBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
