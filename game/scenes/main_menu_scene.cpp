/*
 * Builds the main menu as one canvas with eight panels, in two passes. First a builder for each
 * panel makes its objects and wires them to the panel's controller; then LayOutMenu finds the
 * parts by name and gives them places, sizes and colours, so a name changed in one pass must
 * change in the other. Most buttons call no controller directly: they carry a UIButtonID and an
 * integer, and the same integer means different things on different panels. BuildMainMenuScene
 * runs both passes and hands the panels, all inactive, to MainMenuBehaviour.
 */
#include "game/scenes/main_menu_scene.h"

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/ui_camera_view.h"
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
#include "game/scenes/scene_style.h"

namespace vexor {
namespace {

using engine::GameObject;
using engine::Runtime;

// The rect is left at its defaults: sizes come from the caller or, later, from LayOutMenu.
GameObject* Node(Runtime& rt, GameObject* parent, const std::string& name) {
    GameObject* object = rt.CreateGameObject(name, parent);
    object->AddComponent<engine::UIRect>();
    return object;
}

// Sets the text only; font size and colour belong to the layout pass.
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
    // A button of kind NONE posts nothing through UIButtonBehaviour, so its creator has to connect
    // it: "Close" gets a listener, and the paging arrows are given to a PageSnapper.
    if (kind != UIButtonID::NONE) {
        auto* generic = object->AddComponent<UIButtonBehaviour>();
        generic->buttonID = kind;
        generic->parameter = parameter;
    }
    return object;
}

// The child must be called "Back", since LayOutBack looks it up by that name. It carries no target
// panel, only the kind BACK_BUTTON with parameter 0.
GameObject* BackButton(Runtime& rt, GameObject* panel) {
    return Button(rt, panel, "Back", "Kembali", UIButtonID::BACK_BUTTON);
}

// One list serves the power-up, character and deck panels, so a change of order or name here
// reaches all three.
const std::array<std::string, 4> kMilkGlasses = {"SUSU_GELAS_0", "SUSU_GELAS_1", "SUSU_GELAS_2", "SUSU_GELAS_3"};

GameObject* BuildMainPanel(Runtime& rt, GameObject* canvas, MainMenuBehaviour& menu) {
    GameObject* panel = Node(rt, canvas, "MainPanel");
    // Five buttons carry a MenuPanelTypes value cast to int. The other four share GAMEPARAM_SELECT
    // and are told apart only by their parameter, 0 to 3.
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
    Button(rt, panel, "Glider", "Glider", param, 3);
    GameObject* info = Node(rt, panel, "InfoPanel");
    Label(rt, info, "Text", "Scan Kivets di kemasan Brivanta untuk membuka Vexor baru!");
    // Closing needs no posted message: the listener hides the info panel itself. The captured
    // pointer is to the button's own parent.
    Button(rt, info, "Close", "Tutup")->GetComponent<engine::UIButton>()->onClick.AddListener([info] {
        info->SetActive(false);
    });
    // Starts hidden; the menu behaviour gets the pointer for showing it.
    info->SetActive(false);
    menu.infoPanel = info;
    return panel;
}

GameObject* BuildMapPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "MapPanel");
    auto* controller = panel->AddComponent<SelectMapMasterController>();
    // These are captions only. The objects are named "Map1" to "Map4", and those are the names
    // LayOutMenu searches for.
    const char* names[] = {"CITY", "COUNTRY SIDE", "DESERT", "FINAL"};
    for (int i = 0; i < 4; ++i) {
        // Locked until the panel opens it: -(i + 1) names the hint of this map.
        GameObject* map =
            Button(rt, panel, "Map" + std::to_string(i + 1), names[i], UIButtonID::GAMEPARAM_SELECT, -(i + 1));
        // Gives x = -360, -120, 120 and 360. LayOutMenu later places the same four objects with a
        // wider step, so its numbers are the ones to edit.
        map->GetComponent<engine::UIRect>()->SetAnchoredPosition({-360.0f + 240.0f * static_cast<float>(i), 0});
        // Greyed but left interactable, unlike a locked gym: a press can still post the negative
        // parameter that names the hint. The parameters run from -1 to -4; without the added 1 the
        // first map would post 0, which has no sign to tell it apart.
        map->GetComponent<engine::UIImage>()->SetGreyed(true);
        // Buttons are added in map order, so index 0 holds "Map1" and index 3 holds "Map4".
        controller->mapButtons.push_back(map);
    }
    GameObject* notice = Node(rt, panel, "Notice");
    controller->notice = notice;
    controller->noticeText01 = Label(rt, notice, "Text1", "");
    controller->noticeText02 = Label(rt, notice, "Text2", "");
    // Hidden only once both text lines are wired, and they start empty.
    notice->SetActive(false);
    BackButton(rt, panel);
    return panel;
}

// Makes a "Pages" view with an empty "Content" child that fills it; the pages themselves are not
// made here. The size given is a first one: LayOutMenu later places the view at 480 by 540 for
// power-ups and 380 by 560 for characters. The snapper is returned so that the caller can attach
// its arrow buttons.
engine::PageSnapper* Pages(Runtime& rt, GameObject* panel, engine::SnapAxis axis, engine::Vec2 size) {
    GameObject* view = Node(rt, panel, "Pages");
    view->GetComponent<engine::UIRect>()->SetSizeDelta(size);
    auto* snapper = view->AddComponent<engine::PageSnapper>();
    snapper->axis = axis;
    snapper->content = Node(rt, view, "Content");
    style::Fill(snapper->content);
    return snapper;
}

GameObject* BuildPowerUpPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "PowerUpPanel");
    auto* controller = panel->AddComponent<SelectPowerUpBehaviour>();
    controller->snapper = Pages(rt, panel, engine::SnapAxis::Horizontal, {480, 600});
    // The arrows have no kind, so they post nothing; the snapper takes their UIButton components.
    // The controller gets the arrow objects as well, so both refer to the same two buttons.
    GameObject* previous = Button(rt, panel, "Previous", "<");
    GameObject* next = Button(rt, panel, "Next", ">");
    controller->snapper->previousButton = previous->GetComponent<engine::UIButton>();
    controller->snapper->nextButton = next->GetComponent<engine::UIButton>();
    controller->previousArrow = previous;
    controller->nextArrow = next;
    // The four sprite pairs keep one order, the plain name first and the _SPECIAL name second, so
    // that an index means the same in each. Keep that order when changing any of them.
    controller->selectionFrameSprites = {"POWERUP_SELECT", "POWERUP_SELECT_SPECIAL"};
    controller->backgroundSprites = {"POWERUP_BG", "POWERUP_BG_SPECIAL"};
    controller->nameFrameSprites = {"POWERUP_NAME", "POWERUP_NAME_SPECIAL"};
    controller->detailFrameSprites = {"POWERUP_DETAIL", "POWERUP_DETAIL_SPECIAL"};
    controller->susuGelas = kMilkGlasses;
    // Skip carries 1 and Scan carries 2; no button made in this function carries 0. On the
    // character panel the same 1 belongs to Scan, so these values have to be read together with
    // the panel they come from.
    const auto param = UIButtonID::GAMEPARAM_SELECT;
    Button(rt, panel, "Skip", "Main tanpa Power Up", param, 1);
    Button(rt, panel, "Scan", "Scan Kivets", param, 2);
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildCharacterPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "CharacterPanel");
    auto* controller = panel->AddComponent<SelectCharMasterController>();
    // This snapper is vertical, so "Up" becomes its previous button and "Down" its next, where the
    // power-up panel uses left and right arrows.
    controller->snapper = Pages(rt, panel, engine::SnapAxis::Vertical, {400, 640});
    controller->susuSprite = kMilkGlasses;
    controller->nameText = Label(rt, panel, "Name", "");
    controller->levelText = Label(rt, panel, "Level", "");
    controller->expBar = Node(rt, panel, "ExpBar")->AddComponent<engine::UISlider>();
    // The bar works on a scale of 100, so a value of 25 fills a quarter of it.
    controller->expBar->SetRange(0, 100);
    GameObject* up = Button(rt, panel, "Up", "\u25B2");
    GameObject* down = Button(rt, panel, "Down", "\u25BC");
    controller->snapper->previousButton = up->GetComponent<engine::UIButton>();
    controller->snapper->nextButton = down->GetComponent<engine::UIButton>();
    // The chosen robot's pose stands at the world's origin; a camera of the panel looks at it from the front, and
    // the panel's pose view shows that camera among the panel's parts.
    controller->modelContainer = rt.CreateGameObject("PoseContainer", panel);
    GameObject* eye = rt.CreateGameObject("PoseCamera", panel);
    // A local position, and the pose container has the same parent, so the camera keeps its
    // distance to the pose: 1.05 up and 4.6 back along z. Moving one of the two without the other
    // changes the framing.
    eye->transform().SetLocalPosition({0, 1.05f, -4.6f});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = 36;
    camera->clearFlags = engine::CameraClearFlags::Depth;
    // The view takes the camera component itself, so the camera has to be made first.
    Node(rt, panel, "PoseView")->AddComponent<engine::UICameraView>()->SetCamera(camera);
    const auto param = UIButtonID::GAMEPARAM_SELECT;
    Button(rt, panel, "Play", "Mulai", param, 0);
    Button(rt, panel, "Scan", "Scan Kivets", param, 1);
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildGymPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "GymPanel");
    auto* controller = panel->AddComponent<SelectGymMasterControll>();
    // The names identify the objects for LayOutMenu, while the captions are what the player reads.
    // The two arrays run in parallel, and their index is also the posted parameter: 0 for Dance, 1
    // for PumpUp, 2 for ChainReaction.
    const char* names[] = {"Dance", "PumpUp", "ChainReaction"};
    const char* captions[] = {"Vexor Dance", "Vexor Pump Up", "Vexor Chain Reaction"};
    for (int i = 0; i < 3; ++i) {
        GameObject* gym = Button(rt, panel, names[i], captions[i], UIButtonID::GAMEPARAM_SELECT, i);
        Node(rt, gym, "Lock")->AddComponent<engine::UIImage>()->SetSprite("GYM_LOCK");
        Label(rt, gym, "LockText", "Terkunci");
        gym->GetComponent<engine::UIImage>()->SetGreyed(true);
        // A gym starts locked in full: greyed, with a lock and a label, and not interactable.
        // Opening one means undoing each of these, not only the grey.
        gym->GetComponent<engine::UIButton>()->SetInteractable(false);
        // The index in this list equals the button's parameter, so the gyms have to be added in
        // the order of the arrays.
        controller->gymButtonImage.push_back(gym);
    }
    BackButton(rt, panel);
    return panel;
}

GameObject* BuildOptionsPanel(Runtime& rt, GameObject* canvas) {
    GameObject* panel = Node(rt, canvas, "OptionsPanel");
    // The options' contents are made by OptionMasterControl; only the way back is added here. The
    // address is the same setting that BuildMainMenuScene gives to the menu behaviour.
    OptionMasterControl::Build(rt, panel, MenuSettings::Builtin().promotionSiteUrl);
    BackButton(rt, panel);
    return panel;
}

using engine::Vec2;

/// A panel's way back, top left.
void LayOutBack(GameObject* panel) {
    // Five panels share this place and look: maps, power-ups, characters, gyms and options. The
    // main panel has no way back, and the deck and leaderboard are not laid out here.
    GameObject* back = panel->FindChild("Back");
    style::Place(back, {-520, 300}, {200, 72});
    style::Button(back, style::kBerry, 30, engine::Color::White());
}

/// Gives every panel of the menu its places, sizes and colours (the builders above make the parts).
void LayOutMenu(Runtime& rt, GameObject* canvas) {
    GameObject* main = canvas->FindChild("MainPanel");
    style::Fill(main);
    // The title is made in this pass and not in BuildMainPanel, so it comes after the panel's
    // other children.
    GameObject* title = rt.CreateGameObject("Title", main);
    title->AddComponent<engine::UIText>()->SetText("Brivanta Vexor Nebula");
    style::Place(title, {0, 295}, {1100, 90});
    style::Type(title, 52, style::kSun);
    // One row for each button of the main panel. The name must match the one given in
    // BuildMainPanel, and the two pairs of numbers are position first, then size.
    struct Spot {
        const char* name;
        Vec2 position, size;
        engine::Color face;
        float font;
    };
    // The six smaller buttons on the right form a grid: columns at x = 90 and 420 with a width of
    // 300 leave gaps of 30, and rows at 130, 0 and -130 with a height of 110 leave gaps of 20.
    // Changing a size means changing the steps too.
    const Spot spots[] = {
        {"Play", {-330, 30}, {440, 260}, style::kLeaf, 64},
        {"Gym", {90, 130}, {300, 110}, style::kSun, 28},
        {"Deck", {420, 130}, {300, 110}, style::kSun, 28},
        {"FunZone", {90, 0}, {300, 110}, style::kSun, 28},
        {"ScanPoster", {420, 0}, {300, 110}, style::kSun, 28},
        {"Leaderboard", {90, -130}, {300, 110}, style::kSun, 28},
        {"Options", {420, -130}, {300, 110}, style::kSun, 28},
        {"Info", {-330, -180}, {220, 80}, style::kPanel, 28},
        {"Glider", {-330, -280}, {300, 90}, style::kSun, 28},
    };
    for (const Spot& spot : spots) {
        GameObject* button = main->FindChild(spot.name);
        style::Place(button, spot.position, spot.size);
        // The caption colour follows from the face: Play, with kLeaf, gets white, and the kSun and
        // kPanel buttons get ink. The comparison holds because the row stores a copy of the same
        // constant.
        style::Button(button, spot.face, spot.font, spot.face == style::kLeaf ? engine::Color::White() : style::kInk);
    }
    if (GameObject* info = main->FindChild("InfoPanel")) {
        style::Place(info, {0, 0}, {820, 380});
        style::Paint(info, style::kPanel);
        style::Place(info->FindChild("Text"), {0, 50}, {740, 220});
        style::Type(info->FindChild("Text"), 32, style::kInk);
        style::Place(info->FindChild("Close"), {0, -130}, {240, 76});
        style::Button(info->FindChild("Close"), style::kBerry, 30, engine::Color::White());
    }

    GameObject* maps = canvas->FindChild("MapPanel");
    style::Fill(maps);
    for (int i = 0; i < 4; ++i) {
        GameObject* map = maps->FindChild("Map" + std::to_string(i + 1));
        // Gives x = -420, -140, 140 and 420. A step of 280 with a width of 250 leaves 30 between
        // neighbours.
        style::Place(map, {-420.0f + 280.0f * static_cast<float>(i), 20}, {250, 300});
        style::Button(map, style::kSun, 30);
    }
    if (GameObject* notice = maps->FindChild("Notice")) {
        style::Place(notice, {0, -260}, {1000, 120});
        style::Paint(notice, style::kPanel);
        // The two lines are 50 high and their positions are 50 apart, so they meet without
        // overlapping, and together take 100 of the notice's 120.
        style::Place(notice->FindChild("Text1"), {0, 25}, {960, 50});
        style::Type(notice->FindChild("Text1"), 28, style::kInk);
        style::Place(notice->FindChild("Text2"), {0, -25}, {960, 50});
        style::Type(notice->FindChild("Text2"), 24, style::kInk);
    }
    LayOutBack(maps);

    GameObject* powerUps = canvas->FindChild("PowerUpPanel");
    style::Fill(powerUps);
    style::Place(powerUps->FindChild("Pages"), {0, 30}, {480, 540});
    style::Paint(powerUps->FindChild("Pages"), engine::Color{1, 1, 1, 0.15f});
    // The arrows stand at equal distances to either side of the pages, -330 and 330, on the same
    // height of 30, so moving the pages means moving both arrows.
    style::Place(powerUps->FindChild("Previous"), {-330, 30}, {96, 96});
    style::Button(powerUps->FindChild("Previous"), style::kSun, 48);
    style::Place(powerUps->FindChild("Next"), {330, 30}, {96, 96});
    style::Button(powerUps->FindChild("Next"), style::kSun, 48);
    style::Place(powerUps->FindChild("Skip"), {210, -300}, {400, 76});
    style::Button(powerUps->FindChild("Skip"), style::kLeaf, 28, engine::Color::White());
    style::Place(powerUps->FindChild("Scan"), {-210, -300}, {300, 76});
    style::Button(powerUps->FindChild("Scan"), style::kSun, 28);
    LayOutBack(powerUps);

    GameObject* characters = canvas->FindChild("CharacterPanel");
    style::Fill(characters);
    style::Place(characters->FindChild("Pages"), {-330, -40}, {380, 560});
    style::Paint(characters->FindChild("Pages"), engine::Color{1, 1, 1, 0.15f});
    style::Place(characters->FindChild("Up"), {-90, 120}, {72, 72});
    style::Button(characters->FindChild("Up"), style::kSun, 32);
    style::Place(characters->FindChild("Down"), {-90, -200}, {72, 72});
    style::Button(characters->FindChild("Down"), style::kSun, 32);
    // From here the name, level, experience bar and pose view share x = 290 and form one column
    // beside the pages; shift them together to keep them aligned.
    style::Place(characters->FindChild("Name"), {290, 285}, {640, 70});
    style::Type(characters->FindChild("Name"), 46, style::kSun);
    style::Place(characters->FindChild("Level"), {290, 228}, {640, 44});
    style::Type(characters->FindChild("Level"), 28, engine::Color::White());
    style::Place(characters->FindChild("ExpBar"), {290, 192}, {520, 18});
    style::Paint(characters->FindChild("ExpBar"), style::kNight);
    style::Place(characters->FindChild("PoseView"), {290, -20}, {560, 370});
    style::Paint(characters->FindChild("PoseView"), engine::Color{1, 1, 1, 0.12f});
    style::Place(characters->FindChild("Play"), {170, -280}, {320, 96});
    style::Button(characters->FindChild("Play"), style::kLeaf, 44, engine::Color::White());
    style::Place(characters->FindChild("Scan"), {480, -280}, {260, 96});
    style::Button(characters->FindChild("Scan"), style::kSun, 28);
    LayOutBack(characters);

    // The deck and the leaderboard panels lay themselves out (collection_panels.cpp).

    GameObject* gyms = canvas->FindChild("GymPanel");
    style::Fill(gyms);
    int column = 0;
    for (const char* name : {"Dance", "PumpUp", "ChainReaction"}) {
        GameObject* gym = gyms->FindChild(name);
        // The column number advances as it is used, which gives x = -400, 0 and 400 in the order
        // of the names.
        style::Place(gym, {-400.0f + 400.0f * static_cast<float>(column++), 0}, {340, 320});
        style::Button(gym, style::kSun, 30);
        // The parts below are reached through the gym, so a missing one ends its turn here. Its
        // column has already been counted, and the next gym keeps its usual place.
        if (!gym) continue;
        style::Place(gym->FindChild("Label"), {0, 110}, {320, 70});
        style::Place(gym->FindChild("Lock"), {0, 0}, {110, 110});
        style::Paint(gym->FindChild("Lock"), style::kNight);
        style::Place(gym->FindChild("LockText"), {0, -110}, {320, 56});
        style::Type(gym->FindChild("LockText"), 28, style::kBerry);
    }
    LayOutBack(gyms);

    GameObject* options = canvas->FindChild("OptionsPanel");
    style::Fill(options);
    LayOutBack(options);
}

}  // namespace

// The order inside matters: the menu behaviour comes before the panels because BuildMainPanel
// writes its infoPanel, and the layout comes after them because it searches for their parts. The
// "MainMenu" object has no parent, so it stays outside the canvas that the lambda returns.
void BuildMainMenuScene(Runtime& runtime) {
    runtime.Build([&] {
        GameObject* canvas = runtime.CreateGameObject("Canvas");
        style::FitScreen(canvas);
        style::Backdrop(runtime, canvas, style::kSky);
        auto* menu = runtime.CreateGameObject("MainMenu")->AddComponent<MainMenuBehaviour>();
        menu->promotionSiteUrl = MenuSettings::Builtin().promotionSiteUrl;
        // The menu receives the panels by position, so swapping two entries gives it another panel
        // under the same index. Entries beyond kPanelCount do not compile, but with too few the
        // rest would be null, and the loop below would call SetActive through a null pointer.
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
        // The main panel is switched off as well. The layout below therefore works on panels that
        // are already inactive.
        for (GameObject* panel : panels)
            panel->SetActive(false);
        menu->mainMenuPanels = panels;
        // Closed as the scene opens: the menu opens it with its first panel, and closes it before every panel
        // change and before leaving. Dialogs are drawn above it.
        LayOutMenu(runtime, canvas);
        style::Curtain(&ChangeSceneClosureBehaviour::Build(runtime, canvas)->gameObject());
        style::InformationWindow(&InformationWindowBehaviour::Build(runtime, canvas)->gameObject());
        MainMenuServerInfoBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
