/*
 * Builds the hill race scene: an orthographic camera over two moving backdrops, the course, a
 * holder for the car and a landscape canvas with its panels. Both public functions end in Build,
 * one with the course read from the loaded content, the other with a course handed in.
 * ScoreManager is the hub: it is made before the panels, whose builders store their widgets in its
 * fields, and several buttons carry its parameters. No car is made here; HillCameraRig waits until
 * the manager has one and then lets the camera follow it.
 */
#include <optional>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/hillrace/camera_follow_2d.h"
#include "game/hillrace/car_controller_2d.h"
#include "game/hillrace/hill_pedals.h"
#include "game/hillrace/hill_track.h"
#include "game/hillrace/parallax_layer.h"
#include "game/hillrace/score_manager.h"
#include "game/hillrace/timer_progress.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/menu/select_car_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/scene_style.h"
#include "game/scenes/twod_scenes.h"

namespace vexor {

namespace {

using engine::GameObject;
using engine::Runtime;
using engine::Vec2;
using gym_ui::Label;
using gym_ui::Node;

/// The view: 7.2 units tall (720 pixels at 100 a unit), the car a third in from the left.
constexpr float kViewHalfHeight = 3.6f;
// Camera position minus car position: the car stands left of and below the middle, which leaves
// more of the road ahead in view. Build uses the same offset for the camera's first position, so
// the view hardly moves when the follower takes over.
constexpr Vec2 kCameraOffset{3.5f, 1.0f};
constexpr engine::Color kHillSky{0.55f, 0.80f, 0.98f, 1};

/// A follower that finds the car once the race controller has placed it.
class HillCameraRig : public engine::Component {
public:
    ScoreManager* manager = nullptr;
    CameraFollow2D* follow = nullptr;

protected:
    // The car does not exist when the scene is built, so this looks for it each frame. Running
    // late in the frame, it also sees a car made by an ordinary update of the same frame. Once the
    // follower has a target nothing more is changed, so a different car set later is not picked up
    // while the old target stands.
    void LateUpdate() override {
        if (follow && !follow->target && manager && manager->car) follow->target = &manager->car->transform();
    }
};

// The pedal is a painted node with a HillPedal and no UIButton: it does not post a click but
// offers its value, -1 for the brake and 1 for the gas, to the HillPedalInput that lists it.
engine::GameObject* Pedal(Runtime& rt, GameObject* canvas, const std::string& name, const std::string& caption,
                          Vec2 position, float value, engine::Color face) {
    GameObject* pedal = Node(rt, canvas, name, position, {210, 210});
    style::Paint(pedal, face);
    pedal->AddComponent<HillPedal>()->value = value;
    GameObject* label = Node(rt, pedal, "Label", {0, 0}, {210, 210});
    label->AddComponent<engine::UIText>()->SetText(caption);
    style::Type(label, 36, engine::Color::White());
    return pedal;
}

void BuildHud(Runtime& rt, GameObject* canvas, ScoreManager& manager) {
    GameObject* hud = Node(rt, canvas, "HUD", {0, 0}, gym_ui::kLandscape);
    // At y 320 and 80 tall the bar spans 280 to 360, flush with the upper edge of the 720 unit
    // high canvas.
    GameObject* bar = Node(rt, hud, "TopBar", {0, 320}, {1280, 80});
    style::Paint(bar, style::kShade);
    GameObject* milk = Node(rt, bar, "MilkIcon", {-590, 0}, {60, 60});
    milk->AddComponent<engine::UIImage>()->SetSprite("HILL_MILK");
    manager.CalorieDisplayOnGame = Label(rt, bar, "Calorie", "0", {-470, 0}, {180, 60});
    style::Type(&manager.CalorieDisplayOnGame->gameObject(), 34, style::kSun, engine::TextAlignment::MiddleLeft);
    style::Type(&Label(rt, bar, "DistanceCaption", "Jarak", {-110, 0}, {140, 60})->gameObject(), 28,
                engine::Color::White(), engine::TextAlignment::MiddleRight);
    manager.DistanceDisplayOnGame = Label(rt, bar, "Distance", "0", {30, 0}, {140, 60});
    style::Type(&manager.DistanceDisplayOnGame->gameObject(), 34, style::kSun, engine::TextAlignment::MiddleLeft);
    auto* timeText = Label(rt, bar, "Timer", "00:00", {380, 0}, {160, 60});
    style::Type(&timeText->gameObject(), 34, engine::Color::White());
    // The clock is a component of the HUD node and writes into the label it is given; the manager
    // keeps a pointer to the clock, not to the label.
    manager.timer = hud->AddComponent<TimerProgress>();
    manager.timer->timeText = timeText;

    auto* input = hud->AddComponent<HillPedalInput>();
    // The brake lies on the left and the gas on the right. At x 520 and 210 wide, a pedal ends at
    // 625 of the 640 units between the middle and the edge.
    input->pedals = {Pedal(rt, hud, "Brake", "REM", {-520, -230}, -1, style::kBerry)->GetComponent<HillPedal>(),
                     Pedal(rt, hud, "Gas", "GAS", {520, -230}, 1, style::kLeaf)->GetComponent<HillPedal>()};
}

void BuildResultPanel(Runtime& rt, GameObject* canvas, ScoreManager& manager) {
    GameObject* root = Node(rt, canvas, "ResultPanel", {0, 0}, gym_ui::kLandscape);
    style::Paint(root, style::kShade);
    // The manager gets the shaded full-screen root rather than the inner panel, so that switching
    // this one object shows or hides the shade and the results together.
    manager.GameResultNotification = root;
    GameObject* panel = Node(rt, root, "Panel", {0, 20}, {1000, 580});
    style::Paint(panel, style::kPanel);
    manager.VexorImage = Node(rt, panel, "Portrait", {-300, 20}, {360, 360})->AddComponent<engine::UIImage>();
    manager.Txt_Gameover_ResultPanel = Label(rt, panel, "Result", "", {200, 220}, {520, 80});
    style::Type(&manager.Txt_Gameover_ResultPanel->gameObject(), 52, style::kBerry);
    GameObject* stars = Node(rt, panel, "Stars", {200, 120}, {420, 110});
    for (int i = 0; i < 3; ++i) {
        auto* star =
            Node(rt, stars, "Star" + std::to_string(i), {-140.0f + 140.0f * static_cast<float>(i), 0}, {100, 100})
                ->AddComponent<engine::UIImage>();
        star->SetSprite("STAR");
        manager.StarImage.push_back(star);
    }
    // One line of the result table. `field` is the address of a pointer in the manager, so that
    // the loop can store there the value label it creates.
    struct Row {
        const char* name;
        const char* caption;
        float y;
        engine::UIText** field;
    };
    const Row rows[] = {
        {"Score", "Skor", 30, &manager.Txt_TotalScore_ResultPanel},
        {"Calorie", "Kalori", -30, &manager.Txt_CalPoin_ResultPanel},
        {"Distance", "Jarak", -90, &manager.Txt_Distance_ResultPanel},
        {"Exp", "EXP", -150, &manager.Txt_EXP_ResultPanel},
    };
    // Captions span x -10 to 190 and are aligned left; values span 200 to 460 and are aligned
    // right, so the two columns never meet. The rows are 60 apart and 50 tall. Values start empty
    // and are reached through the manager's fields.
    for (const Row& row : rows) {
        style::Type(
            &Label(rt, panel, std::string(row.name) + "Caption", row.caption, {90, row.y}, {200, 50})->gameObject(), 30,
            style::kInk, engine::TextAlignment::MiddleLeft);
        *row.field = Label(rt, panel, row.name, "", {330, row.y}, {260, 50});
        style::Type(&(*row.field)->gameObject(), 30, style::kInk, engine::TextAlignment::MiddleRight);
    }
    manager.level_ui = Label(rt, panel, "Level", "", {90, -215}, {200, 50});
    style::Type(&manager.level_ui->gameObject(), 28, style::kInk, engine::TextAlignment::MiddleLeft);
    GameObject* slider = Node(rt, panel, "ExpSlider", {300, -215}, {300, 28});
    style::Paint(slider, style::kSky);
    manager.exp_ui = slider->AddComponent<engine::UISlider>();
    // This bar takes a fraction from 0 to 1, unlike the bar of the car choice, which takes 0 to
    // 100.
    manager.exp_ui->SetRange(0, 1);
    root->SetActive(false);

    // The end button has its own group on the canvas, outside the result root, so the manager can
    // show it at a different moment than the results.
    manager.endButton = Node(rt, canvas, "EndGroup", {0, -300}, {1280, 120});
    GameObject* end = gym_ui::Button(rt, manager.endButton, "End", "SELESAI", UIButtonID::GAMEPARAM_SELECT,
                                     ScoreManager::kLeave, {}, {320, 96});
    style::Button(end, style::kLeaf, 34, engine::Color::White());
    manager.endButton->SetActive(false);
}

/// The car choice for a robot without a car form: the list of robots with one, their model, and the confirm and
/// leave buttons.
void BuildCarChoice(Runtime& rt, GameObject* canvas, ScoreManager& manager) {
    GameObject* panel = Node(rt, canvas, "CarPanel", {0, 0}, gym_ui::kLandscape);
    style::Paint(panel, style::kSky);
    auto* choice = panel->AddComponent<SelectCarBehaviour>();
    choice->isHill = true;
    GameObject* view = Node(rt, panel, "Pages", {-360, 0}, {400, 600});
    auto* snapper = view->AddComponent<engine::PageSnapper>();
    snapper->axis = engine::SnapAxis::Vertical;
    // The content node starts without pages; here it is only made and handed to the snapper.
    snapper->content = Node(rt, view, "Content");
    choice->snapper = snapper;
    choice->nameText = Label(rt, panel, "Name", "", {260, 250}, {600, 70});
    style::Type(&choice->nameText->gameObject(), 40, style::kSun);
    choice->levelText = Label(rt, panel, "Level", "", {260, 190}, {600, 50});
    style::Type(&choice->levelText->gameObject(), 28, engine::Color::White());
    GameObject* bar = Node(rt, panel, "ExpBar", {260, 140}, {400, 24});
    choice->expBar = bar->AddComponent<engine::UISlider>();
    choice->expBar->SetRange(0, 100);
    // The hill cars are drivable: one made on a shown stage would drive, post its start and touch the course. The
    // stage stays hidden, so the choice shows each car's robot by name and level only.
    GameObject* stage = rt.CreateGameObject("CarStage");
    // The stage is a scene object of its own and not a child of the panel. Showing the panel
    // therefore does not show the stage, which is switched off separately below.
    choice->modelContainer = stage;
    GameObject* ok = gym_ui::Button(rt, panel, "Play", "Pilih", UIButtonID::GAMEPARAM_SELECT, ScoreManager::kConfirmCar,
                                    {420, -270}, {280, 96});
    style::Button(ok, style::kLeaf, 32, engine::Color::White());
    // Leaving from the car choice posts the same parameter as the end button after a race, so both
    // take the same way out.
    GameObject* back = gym_ui::Button(rt, panel, "Back", "Kembali", UIButtonID::GAMEPARAM_SELECT, ScoreManager::kLeave,
                                      {100, -270}, {280, 96});
    style::Button(back, style::kBerry, 32, engine::Color::White());
    manager.selectCar = panel;
    panel->SetActive(false);
    stage->SetActive(false);
}

// Reads the course from the loaded content. No game master, no asset under the key and an asset
// that is not data all end in the same error line, while a course that cannot be read logs the
// parser's own message. In each of these cases the result is empty and the caller goes on without
// a course.
std::optional<HillTrack> RegistryTrack(Runtime& rt) {
    const engine::Asset* asset =
        GameMaster::instance ? GameMaster::instance->GetLoadedObject("HillRaceTrack") : nullptr;
    const auto* data = asset ? asset->As<engine::DataAsset>() : nullptr;
    if (!data) {
        rt.log().Error("content error: no hill race course \"HillRaceTrack\" is loaded");
        return std::nullopt;
    }
    std::string error;
    auto track = HillTrack::FromJson(data->json, &error);
    if (!track) rt.log().Error("content error: " + error);
    return track;
}

// `track` may be null: the scene is then built around the origin, without a course. The lambda
// captures by reference and the course belongs to the caller, so the lambda has to run before this
// function returns.
void Build(Runtime& runtime, const HillTrack* track) {
    runtime.Build([&] {
        GameObject* cameraObject = runtime.CreateGameObject("Main Camera");
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->projection = engine::CameraProjection::Orthographic;
        camera->orthographicSize = kViewHalfHeight;
        camera->backgroundColor = kHillSky;
        const Vec2 start = track ? track->start : Vec2{};
        cameraObject->transform().SetPosition({start.x + kCameraOffset.x, start.y + kCameraOffset.y, -10});
        auto* follow = cameraObject->AddComponent<CameraFollow2D>();
        follow->offset = kCameraOffset;

        // Far hills barely move, near ones follow the camera at half its pace; each layer is three copies wide.
        struct Layer {
            const char* name;
            Vec2 factor;
            float y, height;
            engine::Color color;
            int order;
        };
        // With a factor of 0.8 the far hills move 8 units when the camera moves 10, and so slide
        // only 2 across the view; the near hills slide 5. The lower sorting order keeps the far
        // hills behind. Both layers reach down to 4 units below the start, under the first view's
        // lower edge at 2.6 below it.
        const Layer layers[] = {{"FarHills", {0.8f, 0.6f}, -1.0f, 6.0f, {0.62f, 0.78f, 0.88f, 1}, -20},
                                {"NearHills", {0.5f, 0.3f}, -2.0f, 4.0f, {0.48f, 0.72f, 0.52f, 1}, -10}};
        // Serves as the spacing of the copies, their scale and the width told to ParallaxLayer.
        // These must stay equal, or gaps or overlaps would show. Copies at -16, 0 and 16 cover 48
        // units, from 24 left of the layer's middle to 24 right of it.
        constexpr float kLayerWidth = 16;
        for (const Layer& layer : layers) {
            GameObject* root = runtime.CreateGameObject(layer.name);
            root->transform().SetPosition({start.x, start.y + layer.y, 5});
            auto* parallax = root->AddComponent<ParallaxLayer>();
            parallax->cameraTransform = &cameraObject->transform();
            parallax->factor = layer.factor;
            parallax->textureWidth = kLayerWidth;
            for (int i = -1; i <= 1; ++i) {
                GameObject* copy = runtime.CreateGameObject("Copy" + std::to_string(i + 1), root);
                copy->transform().SetLocalPosition({kLayerWidth * static_cast<float>(i), 0, 0});
                copy->transform().SetLocalScale({kLayerWidth, layer.height, 1});
                auto* sprite = copy->AddComponent<engine::SpriteRenderer>();
                sprite->spriteKey = "HILL_BACKDROP";
                sprite->color = layer.color;
                sprite->sortingOrder = layer.order;
            }
        }
        if (track) BuildHillTrack(runtime, *track);
        GameObject* holder = runtime.CreateGameObject("PlayerHolder");
        // The car's holder sits 1.2 units above the start point, clear of the ground there.
        holder->transform().SetPosition({start.x, start.y + 1.2f, 0});
        GameObject* hit = runtime.CreateGameObject("HitEffect");
        auto* hitEffect = hit->AddComponent<engine::ParticleSystem>();

        GameObject* canvas = runtime.CreateGameObject("Canvas");
        style::FitScreen(canvas);
        // Made before the HUD, the car choice and the result panel, because their builders fill in
        // its fields. The rig needs it too, as the place where the car will turn up.
        auto* manager = runtime.CreateGameObject("ScoreManager")->AddComponent<ScoreManager>();
        manager->PlayerHolder = holder;
        manager->HitEffect = hitEffect;
        auto* rig = cameraObject->AddComponent<HillCameraRig>();
        rig->manager = manager;
        rig->follow = follow;

        BuildHud(runtime, canvas, *manager);
        BuildCarChoice(runtime, canvas, *manager);
        BuildResultPanel(runtime, canvas, *manager);
        gym_ui::BuildPause(runtime, canvas, {580, 240}, gym_ui::kLandscape);
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace

void BuildHillRaceScene(Runtime& runtime) {
    // The course lives in this function's optional, and Build gets only a pointer to it, good
    // until this call ends. An empty optional becomes null.
    const auto track = RegistryTrack(runtime);
    Build(runtime, track ? &*track : nullptr);
}

// Takes the course from the caller and needs neither a game master nor loaded content for it.
void BuildHillRaceScene(Runtime& runtime, const HillTrack& track) {
    Build(runtime, &track);
}

}  // namespace vexor
