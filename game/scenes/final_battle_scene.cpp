/*
 * Assembles the final battle's arena scene and wires it to its manager. The shot, hit, charge and
 * missile templates are registered and the fight's content is read before the scene itself is
 * built, because the content's mode steers the rest: it decides on the navmesh surface, the
 * caption of the boss bar and the manager's starting state. Arena, camera rig, canvas and HUD come
 * next, and the manager last, since it takes pointers to them. The buttons run the other way and
 * look the manager up when pressed. Missing content or a missing intro is logged and the scene is
 * still built.
 */
#include <string>

#include "engine/animation/animator.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_target_group.h"
#include "engine/render/follow_camera_rig.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/fighter_layers.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/final/final_animation_events.h"
#include "game/final/final_enemy_manager.h"
#include "game/final/final_manager.h"
#include "game/final/final_ui_manager.h"
#include "game/final/homing_missile.h"
#include "game/final/projectile_script.h"
#include "game/input/virtual_joystick.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/final_battle_scene.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/scene_style.h"

namespace vexor {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using gym_ui::Label;
using gym_ui::Node;

/// The arena: a floor of 240 x 240 units tagged "Terrain", walls around it and the two launch points on either
/// side above the boss's place.
constexpr float kArenaHalf = 120, kWallHeight = 30;

// Builds the colliders that bound the fight and the two launch points, all children of one object
// that the manager keeps and that also carries the navmesh surface when there is one.
GameObject* BuildArena(engine::Runtime& rt) {
    GameObject* arena = rt.CreateGameObject("Arena");
    GameObject* floor = rt.CreateGameObject("Floor", arena);
    floor->SetTag("Terrain");
    // The box is 2 thick and centred at -1, so its top face lies at height 0, where the walls
    // start.
    floor->transform().SetLocalPosition({0, -1, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({kArenaHalf * 2, 2, kArenaHalf * 2});
    struct Wall {
        const char* name;
        Vec3 position, size;
    };
    // A wall is centred on the floor's edge and 2 thick, so its inner face stands at 119 while the
    // floor ends at 120. The walls run the full 240 and overlap at the corners, which leaves no
    // gap. Half the height as the centre puts them from 0 to 30.
    for (const Wall& wall : {Wall{"WallNorth", {0, kWallHeight / 2, kArenaHalf}, {kArenaHalf * 2, kWallHeight, 2}},
                             Wall{"WallSouth", {0, kWallHeight / 2, -kArenaHalf}, {kArenaHalf * 2, kWallHeight, 2}},
                             Wall{"WallEast", {kArenaHalf, kWallHeight / 2, 0}, {2, kWallHeight, kArenaHalf * 2}},
                             Wall{"WallWest", {-kArenaHalf, kWallHeight / 2, 0}, {2, kWallHeight, kArenaHalf * 2}}}) {
        GameObject* object = rt.CreateGameObject(wall.name, arena);
        object->transform().SetLocalPosition(wall.position);
        object->AddComponent<engine::BoxCollider>()->SetSize(wall.size);
    }
    // The pair mirrors across x = 0, 16 to either side, at the same height and depth.
    rt.CreateGameObject("Spawn_1", arena)->transform().SetLocalPosition({-16, 22, 26});
    rt.CreateGameObject("Spawn_2", arena)->transform().SetLocalPosition({16, 22, 26});
    return arena;
}

/// The objects the fighters make while they fight: the player's shot and its hit, the charge glow and the boss's
/// missile, each with the body and volume it needs.
void RegisterArenaTemplates(engine::Runtime& rt) {
    // Templates belong to the runtime, not to the scene, so a second build finds them registered.
    // The shot's template stands for all four here: one added below must stay in the same block as
    // the shot or the check no longer covers it.
    if (rt.HasTemplate(kFinalShotTemplate)) return;
    rt.RegisterTemplate(kFinalShotTemplate, [](engine::Runtime& r) {
        GameObject* shot = r.CreateGameObject("PlayerShot");
        shot->SetTag("PlayerShot");
        auto* body = shot->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the body is not moved by forces; moving the shot is left
        // to code. The trigger volume below reports overlaps without pushing what it meets.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* sphere = shot->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(1);
        sphere->SetIsTrigger(true);
        // The hit effect is referred to by template name, so it may be registered after the shot
        // that uses it.
        shot->AddComponent<ProjectileScript>()->HitAttack = kFinalHitTemplate;
        return shot;
    });
    rt.RegisterTemplate(kFinalHitTemplate, [](engine::Runtime& r) {
        GameObject* hit = r.CreateGameObject("HitEffect");
        // The removal is scheduled at creation with a delay of 0.5, so the code that spawns a hit
        // need not keep track of it.
        r.Destroy(hit, 0.5);
        return hit;
    });
    rt.RegisterTemplate(kFinalChargeTemplate, [](engine::Runtime& r) { return r.CreateGameObject("ChargeGlow"); });
    rt.RegisterTemplate(kFinalMissileTemplate, [](engine::Runtime& r) {
        GameObject* missile = r.CreateGameObject("HomingMissile");
        missile->SetTag("Missile");
        auto* body = missile->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* sphere = missile->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(1.5f);
        // As with the shot, contact is reported and not resolved, here with a radius of 1.5
        // instead of 1.
        sphere->SetIsTrigger(true);
        missile->AddComponent<HomingMissile>();
        return missile;
    });
}

/// The content's arena data; the built-in numbers and no animation overrides when it is missing or bad.
FinalBattleContent ArenaContent(engine::Runtime& rt) {
    const GameMaster* master = GameMaster::instance;
    // No master, no loaded object and an asset of another type all end as a null data pointer, so
    // one check below handles the three cases.
    const engine::Asset* asset = master ? master->GetLoadedObject(kFinalBattleDataKey) : nullptr;
    const engine::DataAsset* data = asset ? asset->As<engine::DataAsset>() : nullptr;
    if (!data) {
        rt.log().Error("final battle: no \"FinalBattleData\" loaded; the arena runs on its built-in numbers");
        return {};
    }
    std::string error;
    // The parsed content is moved out of its optional. When parsing fails, the reason left in the
    // error string goes into the log and default content is returned.
    if (auto content = ParseFinalBattleContent(data->json, &error)) return *std::move(content);
    rt.log().Error("final battle: \"FinalBattleData\" " + error + "; the arena runs on its built-in numbers");
    return {};
}

// Builds one health bar and hands its slider and portrait back through the reference parameters,
// which BuildHud binds straight to the UI manager's fields. The right flag mirrors the layout: the
// portrait moves to the outer side, spanning 165 to 275 of a half width of 280, and the fill spans
// -260 to 140, clear of it.
GameObject* Bar(engine::Runtime& rt, GameObject* canvas, const std::string& name, Vec2 position, bool right,
                engine::UISlider*& slider, engine::UIImage*& portrait, const std::string& caption) {
    GameObject* root = Node(rt, canvas, name, position, {560, 120});
    portrait = Node(rt, root, "Portrait", {right ? 220.0f : -220.0f, 0}, {110, 110})->AddComponent<engine::UIImage>();
    GameObject* fill = Node(rt, root, "Fill", {right ? -60.0f : 60.0f, -20}, {400, 36});
    style::Paint(fill, right ? style::kBerry : style::kLeaf);
    slider = fill->AddComponent<engine::UISlider>();
    style::Type(&Label(rt, root, "Name", caption, {right ? -60.0f : 60.0f, 28}, {400, 40})->gameObject(), 26,
                style::kPanel, right ? engine::TextAlignment::MiddleRight : engine::TextAlignment::MiddleLeft);
    return root;
}

// Makes a button that calls a FinalManager method. The manager is looked up at the press and not
// captured, because the HUD is built before the manager exists; without an instance the press does
// nothing.
GameObject* ArenaButton(engine::Runtime& rt, GameObject* canvas, const std::string& name, const std::string& caption,
                        Vec2 position, Vec2 size, engine::Color face, void (FinalManager::*press)()) {
    GameObject* button = Node(rt, canvas, name, position, size);
    button->AddComponent<engine::UIButton>()->onClick.AddListener([press] {
        if (FinalManager::instance) (FinalManager::instance->*press)();
    });
    Label(rt, button, "Label", caption, {}, size);
    style::Button(button, face, 30);
    return button;
}

// Builds the touch area, the HUD and the result panel, and fills in the UI manager's pointers on
// the way. Object names matter: the battle journey finds the stick, the attack buttons, the result
// text and the back button by their paths under the canvas, so renaming or reparenting one breaks
// it.
FinalUIManager* BuildHud(engine::Runtime& rt, GameObject* canvas, FinalBattleState mode) {
    // Taps that no control takes land on the arena (enemy selection).
    GameObject* floor = Node(rt, canvas, "ArenaTouch", {}, style::kScreen);
    // Alpha 0 keeps the full-screen image invisible while the object still has a graphic.
    floor->AddComponent<engine::UIImage>()->SetColor({0, 0, 0, 0});
    floor->AddComponent<FinalTapArea>();

    GameObject* hud = Node(rt, canvas, "Hud", {}, style::kScreen);
    auto* ui = hud->AddComponent<FinalUIManager>();
    Bar(rt, hud, "PlayerBar", {-340, 290}, false, ui->playerBar, ui->playerPortrait, "VEXOR");
    Bar(rt, hud, "BossBar", {340, 290}, true, ui->enemyBar, ui->enemyPortrait,
        mode == FinalBattleState::EnemyState ? "MUSUH" : "APEX");

    GameObject* stick = Node(rt, hud, "Joystick", {-460, -200}, {240, 240});
    style::Paint(stick, {1, 1, 1, 0.25f});
    auto* joystick = stick->AddComponent<VirtualJoystick>();
    GameObject* knob = Node(rt, stick, "Knob", {}, {100, 100});
    style::Paint(knob, {1, 1, 1, 0.6f});
    joystick->joystick = knob->GetComponent<engine::UIRect>();
    // The pad's half width of 120 less the knob's 50 is also 70, so a knob moved that far touches
    // the pad's rim without crossing it.
    joystick->joystickVirtualDistance = 70;
    ArenaButton(rt, hud, "Melee", "PUKUL", {500, -230}, {180, 180}, style::kSun, &FinalManager::StartAttackPlayer);
    ArenaButton(rt, hud, "Ranged", "TEMBAK", {300, -270}, {150, 150}, style::kSky,
                &FinalManager::StartProjectileAttack);

    GameObject* result = Node(rt, canvas, "ResultPanel", {}, style::kScreen);
    style::Paint(result, style::kShade);
    GameObject* panel = Node(rt, result, "Panel", {}, {720, 480});
    style::Paint(panel, style::kPanel);
    ui->resultText = Label(rt, panel, "Result", "", {0, 150}, {600, 100});
    style::Type(&ui->resultText->gameObject(), 64, style::kInk);
    GameObject* stars = Node(rt, panel, "Stars", {0, 20}, {420, 120});
    for (int i = 0; i < 3; ++i) {
        // The centres fall at -140, 0 and 140; with a width of 110 the row spans -195 to 195
        // inside its 420.
        auto* star = Node(rt, stars, "Star" + std::to_string(i), {-140.0f + 140.0f * static_cast<float>(i), 0},
                          {110, 110})
                         ->AddComponent<engine::UIImage>();
        star->SetSprite("STAR");
        ui->stars[i] = star;
    }
    ui->starsText = Label(rt, panel, "StarCount", "", {0, -70}, {300, 50});
    style::Type(&ui->starsText->gameObject(), 32, style::kInk);
    ArenaButton(rt, panel, "Back", "MENU UTAMA", {0, -170}, {320, 96}, style::kLeaf, &FinalManager::BackToMainMenu);
    ui->resultPanel = result;
    return ui;
}

// Sets up the intro's director object. Without a controller it stays empty, with neither the event
// receiver nor an animator.
void BuildIntro(engine::Runtime& rt) {
    GameObject* intro = rt.CreateGameObject("IntroDirector");
    const GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = master ? master->GetLoadedObject(kFinalIntroKey) : nullptr;
    auto controller = asset ? asset->Share<engine::AnimatorController>() : nullptr;
    if (!controller) {
        rt.log().Warning("final battle: no intro animation \"FinalIntroAnimator\"; the fight starts at once");
        return;
    }
    intro->AddComponent<FinalAnimationEvents>();
    intro->AddComponent<engine::Animator>(std::move(controller));
}

}  // namespace

// Entry point of the scene. Templates and content are prepared first, so the build below can rely
// on both.
void BuildFinalBattleScene(engine::Runtime& runtime) {
    RegisterArenaTemplates(runtime);
    const FinalBattleContent content = ArenaContent(runtime);
    runtime.Build([&] {
        GameObject* arena = BuildArena(runtime);
        if (content.settings.mode == FinalBattleState::EnemyState) {
            // The normal enemies walk on crowd agents over the arena floor; the boss needs no navmesh.
            auto* surface = arena->AddComponent<engine::NavMeshSurface>();
            surface->settings.cellSize = 1;
        }

        GameObject* cameraObject = runtime.CreateGameObject("ArenaCamera");
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->fieldOfView = 50;
        camera->farClipPlane = 2000;
        // The rig must share its object with the camera: the battle journey starts from the
        // manager's arenaCamera and takes the Camera from the same object to turn an enemy's
        // position into a tap.
        auto* rig = cameraObject->AddComponent<engine::FollowCameraRig>();
        rig->xAxis.inputAxisName.clear();
        rig->yAxis.inputAxisName.clear();
        rig->orbits = {{{14, 9, {}}, {8, 13.5f, {}}, {3, 10, {}}}};
        auto* single = runtime.CreateGameObject("SingleTargetGroup")->AddComponent<engine::CameraTargetGroup>();
        auto* three = runtime.CreateGameObject("ThreeTargetGroup")->AddComponent<engine::CameraTargetGroup>();

        GameObject* canvas = runtime.CreateGameObject("Canvas");
        style::FitScreen(canvas);
        // Built ahead of the manager, which receives the returned UI manager below.
        FinalUIManager* ui = BuildHud(runtime, canvas, content.settings.mode);
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);

        GameObject* managerObject = runtime.CreateGameObject("FinalManager");
        auto* manager = managerObject->AddComponent<FinalManager>();
        manager->enemyManager = managerObject->AddComponent<FinalEnemyManager>();
        manager->settings = content.settings;
        manager->playersData = content.playersData;
        // Uses the same mode that chose the navmesh and the boss bar's caption, so the three
        // agree.
        manager->currentState = content.settings.mode;
        manager->temp_playerName = content.settings.enemyModeRobot;
        // This list comes from the settings; the similarly spelled normalEnemies holds the enemy
        // objects that the battle journey goes through.
        manager->normalEnemys = content.settings.normalEnemies;
        manager->uiManager = ui;
        manager->arena = arena;
        manager->arenaCamera = rig;
        manager->singleTargetGroup = single;
        manager->threeTargetGroup = three;
        // The three fields take template names, not objects, and must match the names registered
        // in RegisterArenaTemplates.
        manager->projectile = kFinalShotTemplate;
        manager->hommingObject = kFinalMissileTemplate;
        manager->chargeProjectile = kFinalChargeTemplate;
        manager->centerPlayer = runtime.CreateGameObject("CenterPlayer");
        manager->centerEnemy = runtime.CreateGameObject("CenterEnemy");
        for (int k = 0; k < 3; ++k)
            manager->centerNormalEnemys.push_back(runtime.CreateGameObject("CenterNormalEnemy" + std::to_string(k)));
        manager->arrowSelection = runtime.CreateGameObject("ArrowSelection");
        // A tap aims past the robot and the fighters' sensors, at the bodies.
        manager->ignoreMask = engine::kDefaultRaycastLayers & ~engine::LayerBit(FinalManager::kPlayerLayer) &
                              ~engine::LayerBit(FighterLayers::PlayerVolume) &
                              ~engine::LayerBit(FighterLayers::EnemyVolume);
        BuildIntro(runtime);
        return canvas;
    });
}

}  // namespace vexor
