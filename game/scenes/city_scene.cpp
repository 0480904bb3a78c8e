/*
 * Builds the whole object tree of a city level, or of the colosseum, in code. Both public
 * functions go through BuildLevel, which registers the templates, then makes the world with its
 * managers, player, level controller and cameras, and after that the canvas. The panel builders
 * write the labels, sliders and images they make straight into fields of the level controller, the
 * player and the result behaviours, so those components have to exist before their widgets. The
 * flag picks the result panel and the intro, while the active scene's name picks the enemy and the
 * ground colour. After the build, MinimapView keeps the minimap camera's viewport on its panel.
 */
#include "game/scenes/city_scene.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/animation/animation_library.h"
#include "engine/animation/timeline_player.h"
#include "engine/render/mesh_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"  // the enemy manager owns one
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera_rig.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/boss_health_behaviour.h"
#include "game/city/building_manager_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/city_templates.h"
#include "game/city/main_camera_basis_behaviour.h"
#include "game/city/main_game_result_behaviour.h"
#include "game/city/minimap_behaviour.h"
#include "game/city/player_main_game_behaviour.h"
#include "game/city/vexor_core_game_behaviour.h"
#include "game/core/debug_game_master.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/input/input_manager_behaviour.h"
#include "game/input/virtual_joystick.h"
#include "game/input/virtual_swipe_panel.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/menu/charged_button_behaviour.h"
#include "game/menu/virtual_button_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/scene_style.h"

namespace vexor {

namespace {
using engine::GameObject;
using engine::Runtime;
using engine::Vec2;
using gym_ui::Label;
using gym_ui::Node;

/// Shows what the minimap camera sees inside the minimap panel: its viewport follows the panel's map area as the
/// panel slides in and out, and it draws nothing while the area is off the screen.
class MinimapView : public engine::Component {
public:
    engine::Camera* camera = nullptr;
    engine::UIRect* area = nullptr;

protected:
    // Clips the area to the screen and gives what is left to the camera as a viewport in fractions
    // of the screen. On a 1280-wide screen the open panel (centre x -533) puts the 196-wide area
    // at 9 to 205, so the viewport starts at 9 / 1280 = 0.007 and is 196 / 1280 = 0.153 wide.
    // Hidden at -838, the area spans -296 to -100, which clips to nothing.
    void LateUpdate() override {
        if (!camera || !area) return;
        const Vec2 screen = camera->ScreenSize();
        const engine::ScreenRect r = area->Screen();
        const Vec2 lo{std::max(r.min.x, 0.0f), std::max(r.min.y, 0.0f)};
        const Vec2 hi{std::min(r.max().x, screen.x), std::min(r.max().y, screen.y)};
        // An area past the left edge gives lo.x 0 and a negative hi.x, so the comparison fails.
        // The strict tests also mean that a shown area implies a screen larger than zero, so the
        // divisions below never divide by zero.
        const bool shown = area->gameObject().activeInHierarchy() && hi.x > lo.x && hi.y > lo.y;
        camera->SetEnabled(shown);
        if (shown)
            camera->rect = {{lo.x / screen.x, lo.y / screen.y}, {(hi.x - lo.x) / screen.x, (hi.y - lo.y) / screen.y}};
    }
};

/// A picture node with a colour.
GameObject* Picture(Runtime& rt, GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                    engine::Color color) {
    GameObject* object = Node(rt, parent, name, position, size);
    style::Paint(object, color);
    return object;
}

// Makes a row of three star images and answers them from left to right, the order in which the
// result behaviours receive them. The centres are at x -140, 0 and 140, so the 110-wide stars
// leave gaps of 30 and take up 390 of the row's 420 units.
std::vector<engine::UIImage*> Stars(Runtime& rt, GameObject* parent, Vec2 position) {
    GameObject* row = Node(rt, parent, "Stars", position, {420, 120});
    std::vector<engine::UIImage*> stars;
    for (int i = 0; i < 3; ++i) {
        auto* star = Node(rt, row, "Star" + std::to_string(i), {-140.0f + 140.0f * static_cast<float>(i), 0}, {110, 110})
                         ->AddComponent<engine::UIImage>();
        star->SetSprite("STAR");
        stars.push_back(star);
    }
    return stars;
}

engine::UISlider* ExpSlider(Runtime& rt, GameObject* parent, Vec2 position) {
    auto* slider = Node(rt, parent, "ExpSlider", position, {480, 32})->AddComponent<engine::UISlider>();
    slider->SetRange(0, 100);
    return slider;
}

/// A row "caption: value" of a result card; answers the value label.
engine::UIText* Row(Runtime& rt, GameObject* card, const std::string& name, const std::string& caption, float y) {
    style::Type(&Label(rt, card, name + "Caption", caption, {-120, y}, {300, 50})->gameObject(), 26, style::kInk,
                engine::TextAlignment::MiddleLeft);
    engine::UIText* value = Label(rt, card, name, "", {180, y}, {220, 50});
    style::Type(&value->gameObject(), 28, style::kInk, engine::TextAlignment::MiddleRight);
    return value;
}

// Builds one root with two cards, a boss result and a final result, both wired into the same
// behaviour. It answers the base type, so the level controller can hold this panel in the same
// field as the colosseum's.
GameResultPanelBase* BuildCityResults(Runtime& rt, GameObject* canvas) {
    GameObject* root = Node(rt, canvas, "ResultPanel", {}, style::kScreen);
    auto* result = root->AddComponent<MainGameResultBehaviour>();
    GameObject* boss = Picture(rt, root, "BossResult", {0, 0}, {1000, 600}, style::kPanel);
    result->bossResult = boss;
    result->bossVexorPic = Node(rt, boss, "Portrait", {-300, 40}, {360, 360})->AddComponent<engine::UIImage>();
    result->bossStars = Stars(rt, boss, {200, 200});
    result->bossResultText = Label(rt, boss, "Result", "", {200, 90}, {500, 80});
    style::Type(&result->bossResultText->gameObject(), 48, style::kInk);
    result->bossScoreText = Label(rt, boss, "Score", "", {200, 10}, {500, 60});
    result->bossLvText = Label(rt, boss, "Level", "", {80, -80}, {240, 60});
    result->bossExpText = Label(rt, boss, "Exp", "", {320, -80}, {240, 60});
    result->bossExpSlider = ExpSlider(rt, boss, {200, -150});

    GameObject* final = Picture(rt, root, "FinalResult", {0, 0}, {1100, 660}, style::kPanel);
    result->finalResult = final;
    result->finalVexorPic = Node(rt, final, "Portrait", {-340, 60}, {360, 360})->AddComponent<engine::UIImage>();
    result->finalStars = Stars(rt, final, {200, 250});
    result->finalResultText = Label(rt, final, "Result", "", {200, 160}, {500, 70});
    style::Type(&result->finalResultText->gameObject(), 48, style::kInk);
    GameObject* card = Node(rt, final, "Card", {200, -40}, {520, 300});
    result->finalSusuText = Row(rt, card, "Susu", "Kalori", 110);
    result->finalEnemyText = Row(rt, card, "Enemy", "Musuh", 55);
    result->finalBossText = Row(rt, card, "Boss", "Boss", 0);
    result->finalScoreText = Row(rt, card, "Score", "Score", -55);
    result->finalLvText = Label(rt, final, "Level", "", {80, -230}, {240, 60});
    result->finalExpText = Label(rt, final, "Exp", "", {320, -230}, {240, 60});
    result->finalExpSlider = ExpSlider(rt, final, {200, -280});
    // Only the cards are switched off, not the root, so the behaviour on the root stays active and
    // can open the card it needs.
    boss->SetActive(false);
    final->SetActive(false);
    return result;
}

// Has the same shape as BuildCityResults but a single card, whose rows count rescued cows, enemies
// and the score. Here too the root stays active while the card starts hidden.
GameResultPanelBase* BuildColloseumResults(Runtime& rt, GameObject* canvas) {
    GameObject* root = Node(rt, canvas, "ResultPanel", {}, style::kScreen);
    auto* result = root->AddComponent<ColloseumResultPanelBehaviour>();
    GameObject* panel = Picture(rt, root, "Result", {0, 0}, {1100, 660}, style::kPanel);
    result->resultPanel = panel;
    result->resultVexorPic = Node(rt, panel, "Portrait", {-340, 60}, {360, 360})->AddComponent<engine::UIImage>();
    result->resultStars = Stars(rt, panel, {200, 250});
    result->resultQuoteText = Label(rt, panel, "Result", "", {200, 160}, {500, 70});
    style::Type(&result->resultQuoteText->gameObject(), 48, style::kInk);
    GameObject* card = Node(rt, panel, "Card", {200, -30}, {520, 240});
    result->resultSapiSave = Row(rt, card, "Sapi", "Sapi diselamatkan", 80);
    result->resultEnemyKill = Row(rt, card, "Enemy", "Musuh", 25);
    result->resultScoreText = Row(rt, card, "Score", "Score", -30);
    result->resultLvText = Label(rt, panel, "Level", "", {80, -230}, {240, 60});
    result->resultExpText = Label(rt, panel, "Exp", "", {320, -230}, {240, 60});
    result->resultExpSlider = ExpSlider(rt, panel, {200, -280});
    panel->SetActive(false);
    return result;
}

/// The gauge of a charged game button: the transform button (charger 0) fills by itself, frame by frame; the
/// special button (charger 1) fills by `step` for each hit the robot lands or takes.
struct Gauge {
    // Selects the way of charging as well: GameButton turns 0 into charge type 0 and anything else
    // into type 1.
    int chargerID = 0;
    // Amount added per tick on a scale of 0 to 100, a tick being a frame or a hit.
    float step = 1;
};
/// Hits the robot lands or takes before its special attack is ready.
constexpr float kSpecialHits = 10;

/// An on-screen game button sending `id`; a charged one (with a `gauge`) fills it before it can be pressed.
GameObject* GameButton(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                       VirtualButtonID id, Vec2 position, float size, std::optional<Gauge> gauge = std::nullopt) {
    GameObject* object = Node(rt, parent, name, position, {size, size});
    style::Paint(object, gauge ? style::kSun : style::kBerry);
    object->AddComponent<engine::UIButton>();
    style::Type(&Label(rt, object, "Label", caption, {}, {size, size})->gameObject(), 24, style::kInk);
    // The two behaviours exclude each other: a charged button has no VirtualButtonBehaviour, so
    // code that looks for buttons by component type has to allow for both.
    if (gauge) {
        auto* charged = object->AddComponent<ChargedButtonBehaviour>();
        charged->buttonID = id;
        charged->chargerID = gauge->chargerID;
        charged->chargeType = gauge->chargerID == 0 ? 0 : 1;
        // For the special button the step is 100 / 10 = 10, so ten hits fill it; the transform
        // button's step of 1 takes 100 ticks.
        charged->chargeValuePerTick = gauge->step;
        // The bar hangs under the button: with size 120 its centre is at -60 - 14 = -74, and being
        // 16 high it starts 6 units below the button's edge.
        auto* slider = Node(rt, object, "Charge", {0, -size / 2 - 14}, {size, 16})->AddComponent<engine::UISlider>();
        slider->SetRange(0, 100);
        charged->buttonChargeSlider = slider;
    } else {
        object->AddComponent<VirtualButtonBehaviour>()->buttonID = id;
    }
    return object;
}

// Builds what is on the screen during play and hands the live widgets to the component that needs
// them: the HUD root, scores and boss bar go to the level controller, the robot's card and the
// charged buttons to the player. Positions count from the centre of the canvas, with y upwards.
void BuildHud(Runtime& rt, GameObject* canvas, VexorCoreGameBehaviour& level, PlayerMainGameBehaviour& player) {
    GameObject* hud = Node(rt, canvas, "Hud", {}, style::kScreen);
    level.Huds = hud;
    // Top band: the two scores at the left, pause and minimap at the right.
    GameObject* scores = Picture(rt, hud, "Scores", {-400, 320}, {440, 70}, style::kShade);
    style::Type(&Label(rt, scores, "CaloriesIcon", "SUSU", {-170, 0}, {90, 60})->gameObject(), 22, style::kSun);
    level.score01 = Label(rt, scores, "Score01", "0", {-70, 0}, {120, 60});
    style::Type(&level.score01->gameObject(), 30, style::kPanel);
    style::Type(&Label(rt, scores, "EnemiesIcon", "MUSUH", {60, 0}, {100, 60})->gameObject(), 22, style::kSun);
    level.score02 = Label(rt, scores, "Score02", "0", {160, 0}, {100, 60});
    style::Type(&level.score02->gameObject(), 30, style::kPanel);
    style::Button(gym_ui::Button(rt, hud, "MiniMapButton", "MAP", UIButtonID::MINI_MAP, 0, {460, 320}, {96, 72}),
                  style::kSun, 24);

    // The minimap camera draws under the panel, which lets it show through. The panel slides between x -838
    // (hidden) and -533 (open), so it is at most 210 wide to stay whole on the 1280-wide canvas when open.
    GameObject* minimap =
        Picture(rt, hud, "Minimap", {-838, 120}, {210, 240}, engine::Color{style::kNight.r, style::kNight.g,
                                                                           style::kNight.b, 0.35f});
    minimap->AddComponent<MinimapBehaviour>();
    Label(rt, minimap, "Title", "PETA", {0, 98}, {196, 36});
    // An empty node that only marks where the map shows through. BuildLevel finds it again by the
    // names Hud, Minimap and MapView, and its square shape gives the camera a square picture.
    Node(rt, minimap, "MapView", {0, -16}, {196, 196});

    // The boss bar, top centre, shown during a boss battle.
    GameObject* bar = Picture(rt, hud, "BossHealthBar", {120, 250}, {560, 90}, style::kShade);
    auto* boss = bar->AddComponent<BossHealthBehaviour>();
    boss->bossImage = Node(rt, bar, "Portrait", {-240, 0}, {80, 80})->AddComponent<engine::UIImage>();
    boss->bossNameText = Label(rt, bar, "Name", "", {40, 22}, {440, 40});
    style::Type(&boss->bossNameText->gameObject(), 26, style::kPanel, engine::TextAlignment::MiddleLeft);
    boss->healthSlider = Node(rt, bar, "Health", {40, -20}, {440, 26})->AddComponent<engine::UISlider>();
    boss->healthSlider->SetRange(0, 100);
    // The controller needs this pointer because the bar is switched off right after and has to be
    // reached to show it.
    level.bossHealthBar = boss;
    bar->SetActive(false);

    // The swipe area behind the controls turns the camera.
    Node(rt, hud, "SwipeArea", {200, 0}, {880, 560})->AddComponent<VirtualSwipePanel>();
    // Joystick bottom left, the three game buttons bottom right.
    GameObject* pad = Picture(rt, hud, "Joystick", {-460, -200}, {280, 280}, style::kShade);
    // The pad spans x -600 to -320 and the swipe area starts at -240, so moving the stick does not
    // touch the area that turns the camera.
    auto* joystick = pad->AddComponent<VirtualJoystick>();
    GameObject* knob = Picture(rt, pad, "Knob", {}, {110, 110}, style::kPanel);
    joystick->joystick = knob->GetComponent<engine::UIRect>();
    // The buttons overlap the swipe area, which spans x -240 to 640 and y -280 to 280, so they are
    // created after it to lie in front of it.
    GameButton(rt, hud, "Attack", "SERANG", VirtualButtonID::BUTTON_01, {470, -220}, 160);
    player.TransformButton =
        GameButton(rt, hud, "Transform", "TRANSFORM", VirtualButtonID::BUTTON_02, {300, -270}, 120, Gauge{0, 1});
    player.SpecialButton = GameButton(rt, hud, "Special", "SPESIAL", VirtualButtonID::BUTTON_03, {520, -40}, 120,
                                      Gauge{1, 100 / kSpecialHits});

    // The robot's card under the scores: portrait, name, level and health.
    GameObject* card = Picture(rt, hud, "PlayerCard", {-440, 230}, {360, 100}, style::kShade);
    player.vexorFrame = Node(rt, card, "Portrait", {-130, 0}, {84, 84})->AddComponent<engine::UIImage>();
    player.playerName = Label(rt, card, "Name", "", {40, 28}, {240, 36});
    style::Type(&player.playerName->gameObject(), 24, style::kPanel, engine::TextAlignment::MiddleLeft);
    player.playerLevel = Label(rt, card, "Level", "", {120, 28}, {90, 36});
    style::Type(&player.playerLevel->gameObject(), 20, style::kSun, engine::TextAlignment::MiddleRight);
    player.playerHPSlider = Node(rt, card, "Health", {40, -18}, {240, 24})->AddComponent<engine::UISlider>();
    player.playerHPSlider->SetRange(0, 100);
}

/// The maps are 192 units across; the ground leaves a margin round them.
constexpr float kGroundSize = 240;

/// The common enemy of each map; the colosseum, the second map's mini-game, has the second map's.
std::string EnemyOf(const std::string& scene) {
    // The name has to match exactly; the third map and any unknown name fall through to
    // ENY_CRAWLER.
    if (scene == "VexorCoreGame_Level1") return "ENY_SCRAPPER";
    if (scene == "VexorCoreGame_Level2" || scene == "VexorMiniGame_Colloseum") return "ENY_HUSK";
    return "ENY_CRAWLER";
}

/// The ground's colour: pavement in the city, grass in the country side and the colosseum, sand in the desert.
engine::Color GroundColour(const std::string& scene) {
    // The fallback here is grass, shared by the second map, the colosseum and any other name.
    if (scene == "VexorCoreGame_Level1") return {0.66f, 0.68f, 0.66f, 1};
    if (scene == "VexorCoreGame_Level3") return {0.80f, 0.66f, 0.45f, 1};
    return {0.49f, 0.73f, 0.36f, 1};
}

// Builds either form of the level. Everything is made inside the function passed to Build, which
// captures by reference and so must run before this one returns. The world comes first, because
// the canvas part uses the pointers to the level controller, the player and the minimap camera.
void BuildLevel(Runtime& runtime, bool coloseum) {
    RegisterCityTemplates(runtime);
    runtime.Build([&] {
        GameObject* world = runtime.CreateGameObject("World");
        GameObject* city = runtime.CreateGameObject("City", world);
        GameObject* ground = runtime.CreateGameObject("Ground", city);
        // The box is 1 high and centred at y -0.5, so its upper face lies at y 0. At 240 units
        // wide it reaches 24 units past the 192-unit map on each side.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({kGroundSize, 1, kGroundSize});
        // The visible slab is a child of its own, so its scale stays off the ground object, whose
        // collider already carries the full size.
        GameObject* groundLook = runtime.CreateGameObject("Look", ground);
        groundLook->transform().SetLocalScale({kGroundSize, 1, kGroundSize});
        auto* groundMesh = groundLook->AddComponent<engine::MeshRenderer>();
        // Reads the active scene's name, as the enemy choice below does, so the level's scene has
        // to be the active one before the build.
        groundMesh->color = GroundColour(runtime.activeScene().name);
        auto* surface = world->AddComponent<engine::NavMeshSurface>();
        // Half-metre cells are fine enough for the city's streets and keep the build quick.
        surface->settings.cellSize = 0.5f;
        // Paths keep this far from walls, so a gap narrower than 2 x 0.6 = 1.2 units is closed to
        // agents.
        surface->settings.agentRadius = 0.6f;

        // The enemy manager sits above the level controller, which finds it among its parents.
        auto* enemies = world->AddComponent<EnemyManagerBehaviour>();
        enemies->enemyContainer = runtime.CreateGameObject("Enemies", world);
        enemies->hotspotContainer = runtime.CreateGameObject("Hotspots", world);
        enemies->maxCrowd = 4;
        // Four places, as many as maxCrowd, each 1.8 units from the centre along x or z.
        enemies->offsetPos = {{-1.8f, 0, 0}, {1.8f, 0, 0}, {0, 0, 1.8f}, {0, 0, -1.8f}};
        // Each step may come up empty: no game master, the asset not loaded, or an asset of
        // another kind. The arrow template then keeps its default and the level is built all the
        // same.
        if (const auto* master = GameMaster::instance)
            if (const engine::Asset* arrow = master->GetLoadedObject("Arrow Boss"))
                if (const auto* model = arrow->As<engine::ObjectTemplate>()) enemies->enemyArrowTemplate = *model;
        auto* player = runtime.CreateGameObject("Player", world)->AddComponent<PlayerMainGameBehaviour>();

        GameObject* levelObject = runtime.CreateGameObject("Level", world);
        auto* buildings = levelObject->AddComponent<BuildingManagerBehaviour>();
        buildings->buildingContainer = city;
        auto* level = levelObject->AddComponent<VexorCoreGameBehaviour>();
        level->buildingManager = buildings;
        level->navMeshSurface = surface;
        level->isColoseum = coloseum;
        level->enemyCID = EnemyOf(runtime.activeScene().name);
        levelObject->AddComponent<DebugGameMaster>();

        GameObject* cameraObject = runtime.CreateGameObject("PlayerFreeLookCamera", world);
        cameraObject->AddComponent<engine::Camera>();
        cameraObject->AddComponent<MainCameraBasisBehaviour>();
        level->playerFreelookCamera = cameraObject->AddComponent<engine::FollowCameraRig>();
        GameObject* minimapCamera = runtime.CreateGameObject("MiniMapCamera", world);
        auto* top = minimapCamera->AddComponent<engine::Camera>();
        top->projection = engine::CameraProjection::Orthographic;
        top->orthographicSize = 40;
        top->depth = 1;
        level->miniMapCamera = minimapCamera;

        GameObject* intro = runtime.CreateGameObject("IntroTimeline", world);
        // Switched off before the timeline player is added, so the intro does not start by itself;
        // the controller reaches it through playables.
        intro->SetActive(false);
        auto* cutScene = intro->AddComponent<engine::TimelinePlayer>();
        // The colosseum starts without the intro, and its content does not bring it.
        if (const auto* library = runtime.FindService<engine::AnimationLibrary>(); library && !coloseum)
            cutScene->SetTimeline(library->FindTimeline("CityIntroTimeline"));
        // Ties the name "Level" in the timeline to the controller's object. It is set even when
        // there is no timeline, as in the colosseum.
        cutScene->SetBinding("Level", levelObject);
        level->playables = {intro};

        GameObject* canvas = runtime.CreateGameObject("Canvas");
        canvas->AddComponent<engine::UIRect>();
        style::FitScreen(canvas);
        canvas->AddComponent<InputManagerBehaviour>();
        BuildHud(runtime, canvas, *level, *player);
        // Sits on the canvas rather than in the panel, so it still runs when the HUD is switched
        // off and can then turn the minimap camera off.
        auto* minimapView = canvas->AddComponent<MinimapView>();
        minimapView->camera = top;
        // The first two lookups are used without a test, so BuildHud must have made Hud and
        // Minimap under these names; only MapView may be absent, which leaves the view idle.
        if (GameObject* area = canvas->FindChild("Hud")->FindChild("Minimap")->FindChild("MapView"))
            minimapView->area = area->GetComponent<engine::UIRect>();
        level->infoText = gym_ui::BuildInfoTextPanel(runtime, canvas, "InfoText", {0, 160});
        level->resultPanel = coloseum ? BuildColloseumResults(runtime, canvas) : BuildCityResults(runtime, canvas);
        // This button and the main menu one share a place and a message kind and differ by their
        // parameter, 5 or 3. Both start hidden, and the controller holds them so that it can show
        // one at a time.
        level->resumeButton =
            gym_ui::Button(runtime, canvas, "ResumeButton", "LANJUT", UIButtonID::GAMEPARAM_SELECT, 5, {0, -300});
        level->mainMenuButton =
            gym_ui::Button(runtime, canvas, "MainMenuButton", "MENU UTAMA", UIButtonID::GAMEPARAM_SELECT, 3, {0, -300});
        level->resumeButton->SetActive(false);
        level->mainMenuButton->SetActive(false);
        gym_ui::BuildPause(runtime, canvas, {580, 320}, style::kScreen);
        // Looks up the button that BuildPause has just made, so it has to follow that call.
        style::Button(canvas->FindChild("PauseButton"), style::kSun, 32);
        style::Curtain(&ChangeSceneClosureBehaviour::Build(runtime, canvas)->gameObject());
        style::InformationWindow(&InformationWindowBehaviour::Build(runtime, canvas)->gameObject());
        return world;
    });
}
}  // namespace

void BuildCityLevelScene(engine::Runtime& runtime) { BuildLevel(runtime, false); }
void BuildColloseumScene(engine::Runtime& runtime) { BuildLevel(runtime, true); }

}  // namespace vexor
