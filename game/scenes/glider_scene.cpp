/*
 * Builds the Vexor Glider scene in code: an orthographic camera, a looping course, the glider and
 * a canvas with the start, flight, pause and result panels. Control enters at
 * BuildGliderScene(runtime), which reads the course from the loaded assets and passes it to the
 * overload that builds the game, or builds a lone way back when there is none. The helpers create
 * the objects and also set the pointers between their components, so a component added here must
 * be wired here too. The glider is built before the game object that follows it, and the session
 * exists before the buttons that call it.
 */
#include <functional>
#include <optional>
#include <string>

#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/glider/glider_course.h"
#include "game/glider/glider_pick_up_behaviour.h"
#include "game/glider/glider_session_behaviour.h"
#include "game/glider/object_scroller.h"
#include "game/glider/repeating_object.h"
#include "game/glider/vexor_glider_behaviour.h"
#include "game/glider/vexor_glider_game_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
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

// Half the visible area in world units, in the ratio 16:9 (3.6 * 16 / 9 = 6.4). The camera is
// given the height alone; the width is used for the floor and ceiling bands and for the distance
// at which a stretch jumps back. Change the two together.
constexpr float kViewHalfHeight = 3.6f;
constexpr float kViewHalfWidth = 6.4f;
constexpr engine::Color kGliderSky{0.42f, 0.70f, 0.95f, 1};
constexpr engine::Color kRockFace{0.45f, 0.36f, 0.52f, 1};
/// The background's hills repeat every 16 units and scroll at a quarter of the course's pace.
constexpr float kBackgroundLength = 16;

// Creates a drawn object whose size is its local scale, so whatever is put on or under it is
// scaled as well. The position is relative to the parent; a null parent puts the object at the top
// level, as for the floor and the ceiling.
GameObject* Sprite(Runtime& rt, GameObject* parent, const std::string& name, const std::string& key, Vec2 at, Vec2 size,
                   engine::Color color, int order) {
    GameObject* object = rt.CreateGameObject(name, parent);
    object->transform().SetLocalPosition({at.x, at.y, 0});
    object->transform().SetLocalScale({size.x, size.y, 1});
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    sprite->spriteKey = key;
    sprite->color = color;
    sprite->sortingOrder = order;
    return object;
}

/// A scrolling stretch: a kinematic body moved by its scroller, used over and over.
GameObject* Stretch(Runtime& rt, const std::string& name, float x, float length, bool parallax) {
    GameObject* stretch = rt.CreateGameObject(name);
    stretch->transform().SetPosition({x, 0, 0});
    auto* body = stretch->AddComponent<engine::Rigidbody2D>();
    body->SetIsKinematic(true);
    auto* scroller = stretch->AddComponent<ObjectScroller>();
    scroller->isParalaxBG = parallax;
    scroller->rbody = body;
    auto* repeating = stretch->AddComponent<RepeatingObject>();
    // The length has to match the spacing at which the caller lays the copies, or gaps and
    // overlaps appear at the seams. For the background the jump distance below comes to 16 + 6.4 +
    // 1 = 23.4.
    repeating->objectLenght = length;
    // Off the screen's left edge before it jumps behind its twin.
    repeating->repositionPos = length + kViewHalfWidth + 1;
    return stretch;
}

void BuildCourse(Runtime& rt, const GliderCourse& course) {
    // Two copies start at x 0 and 16. The hills sit at 2, 6, 10 and 14 within a copy, so the step
    // of 4 carries on over the seam: the last hill of the first copy is at 14, the first of the
    // second at 18. Heights alternate between 1.6 and 2.0, and the even number of hills keeps that
    // alternation over the seam. A width of 4.5 makes neighbours overlap by half a unit.
    for (int i = 0; i < 2; ++i) {
        GameObject* bg = Stretch(rt, "Background" + std::to_string(i), kBackgroundLength * static_cast<float>(i),
                                 kBackgroundLength, true);
        for (int h = 0; h < 4; ++h)
            Sprite(rt, bg, "Hill" + std::to_string(h), "GLIDER_HILL", {2.0f + 4.0f * static_cast<float>(h), -3.0f},
                   {4.5f, 1.6f + 0.4f * static_cast<float>(h % 2)}, {0.58f, 0.80f, 0.62f, 1}, -10);
    }
    // Stretches are laid end to end in the order of the course data: with a length of 20 they
    // would start at 0, 20, 40 and so on. Obstacle and item positions are relative to their
    // stretch, because they are created as its children and move with it.
    for (std::size_t s = 0; s < course.stretches.size(); ++s) {
        const GliderCourse::Stretch& data = course.stretches[s];
        GameObject* stretch = Stretch(rt, "Stretch" + std::to_string(s), course.stretchLength * static_cast<float>(s),
                                      course.stretchLength, false);
        for (std::size_t o = 0; o < data.obstacles.size(); ++o) {
            const GliderCourse::Box& box = data.obstacles[o];
            GameObject* obstacle = Sprite(rt, stretch, "Obstacle" + std::to_string(o), "GLIDER_PILLAR", box.centre,
                                          box.size, kRockFace, 0);
            obstacle->SetTag("Obstacles");
            // The collider takes the object's scale: a unit box is the drawn size.
            auto* trigger = obstacle->AddComponent<engine::BoxCollider2D>();
            trigger->SetSize({1, 1});
            trigger->SetIsTrigger(true);
        }
        // The items below are also listed in the RepeatingObject that Stretch added, so the
        // component that sends the stretch back knows which pick-ups lie on it. An item left out
        // of the list would still scroll, but that component could not reach it.
        auto* repeating = stretch->GetComponent<RepeatingObject>();
        for (std::size_t i = 0; i < data.items.size(); ++i) {
            GameObject* item = Sprite(rt, stretch, "Item" + std::to_string(i), "GLIDER_ITEM", data.items[i].position,
                                      {1, 1}, engine::Color::White(), 1);
            // An item has a kinematic body of its own, while a pillar has just a collider under
            // the stretch's body.
            item->AddComponent<engine::Rigidbody2D>()->SetIsKinematic(true);
            auto* trigger = item->AddComponent<engine::CircleCollider2D>();
            // The item's scale is 1, so this radius is in world units: the touch area is 0.7
            // across inside a picture of one unit.
            trigger->SetRadius(0.35f);
            trigger->SetIsTrigger(true);
            auto* pick = item->AddComponent<GliderPickUpBehaviour>();
            pick->itemID = data.items[i].id;
            pick->itemPicture = item->GetComponent<engine::SpriteRenderer>();
            pick->itemCollder = trigger;
            pick->pickupParticle = item->AddComponent<engine::ParticleSystem>();
            repeating->pickupItems.push_back(item);
        }
    }
    // The band the glider may fly in: leaving it through the floor or the ceiling ends the flight too.
    for (const auto& [name, y] :
         {std::pair{"Floor", course.floor - 0.5f}, std::pair{"Ceiling", course.ceiling + 0.5f}}) {
        // The band is one unit thick and its centre lies half a unit outside the limit, so its
        // inner face is exactly on it: a floor at -3 gives a centre of -3.5 and a band from -4 to
        // -3. It is 2 * 6.4 + 2 = 14.8 wide, one unit past the view on both sides. Without a
        // parent it stays in place while the stretches scroll, and order 5 draws it over the
        // pillars, items and glider.
        GameObject* edge =
            Sprite(rt, nullptr, name, "GLIDER_PILLAR", {0, y}, {2 * kViewHalfWidth + 2, 1}, kRockFace, 5);
        // The same tag as the pillars, so a touch of the band is told apart from a touch of a
        // pillar by nothing but the object itself.
        edge->SetTag("Obstacles");
        auto* trigger = edge->AddComponent<engine::BoxCollider2D>();
        trigger->SetSize({1, 1});
        trigger->SetIsTrigger(true);
    }
}

// Builds the glider at the course's start point and returns its behaviour, from which the caller
// takes the transform for the game object. The body is not kinematic, unlike those of the
// stretches and items.
VexorGliderBehaviour* BuildGlider(Runtime& rt, const GliderCourse& course) {
    GameObject* glider = rt.CreateGameObject("Glider");
    glider->SetTag("Player");
    glider->transform().SetPosition({course.start.x, course.start.y, 0});
    auto* body = glider->AddComponent<engine::Rigidbody2D>();
    // The glider's height follows the control alone: no gravity, no spin.
    body->SetGravityScale(0);
    body->SetFreezeRotation(true);
    auto* collider = glider->AddComponent<engine::BoxCollider2D>();
    // Smaller than the 1.2 by 0.6 picture by 0.1 on each side, so a slight overlap of the drawn
    // edges does not count as a hit.
    collider->SetSize({1.0f, 0.4f});
    auto* behaviour = glider->AddComponent<VexorGliderBehaviour>();
    behaviour->rbody = body;
    behaviour->gliderCollider = collider;
    // The picture is a child with its own scale. Scaling the glider itself would also stretch the
    // collider and the particle objects.
    behaviour->planeObject = Sprite(rt, glider, "Plane", "GLIDER_PLANE", {}, {1.2f, 0.6f}, engine::Color::White(), 3);
    behaviour->audioSource = glider->AddComponent<engine::AudioSource>();
    // The order matters to whoever reads the list by index: the tick clip is first, the end clip
    // second.
    behaviour->SFXClip = {gym_ui::LoadedClip(rt, "gym_tick"), gym_ui::LoadedClip(rt, "gym_end")};
    // Jet goes in at index 0 and Crash at index 1, each on a child object of its own.
    for (const char* name : {"Jet", "Crash"})
        behaviour->particleEffects.push_back(rt.CreateGameObject(name, glider)->AddComponent<engine::ParticleSystem>());
    return behaviour;
}

// Makes a button from an image, a click listener and a caption that fills it. The listener is
// stored in the button, so what it captures has to live as long as the button does.
GameObject* Action(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption, Vec2 at,
                   Vec2 size, engine::Color face, std::function<void()> onClick) {
    GameObject* button = Node(rt, parent, name, at, size);
    button->AddComponent<engine::UIImage>();
    button->AddComponent<engine::UIButton>()->onClick.AddListener(std::move(onClick));
    Label(rt, button, "Label", caption, {}, size);
    // Styling comes after the image and the label exist. The caption is dark ink on the sun colour
    // and white on the other faces.
    style::Button(button, face, 32, face == style::kSun ? style::kInk : engine::Color::White());
    return button;
}

// Returns the text component, so the caller can hand the texts that change during play to the
// session.
engine::UIText* Text(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text, Vec2 at,
                     Vec2 size, float font, engine::Color color) {
    engine::UIText* label = Label(rt, parent, name, text, at, size);
    style::Type(&label->gameObject(), font, color);
    return label;
}

// Builds four sibling panels under the canvas and stores their roots and changing texts in the
// session.
void BuildUi(Runtime& rt, GameObject* canvas, GliderSessionBehaviour& session) {
    // The click handlers run long after this call has returned, so they keep a copy of this
    // pointer. The session is a component of the canvas that holds the buttons.
    GliderSessionBehaviour* s = &session;
    GameObject* start = Node(rt, canvas, "StartPanel", {0, 0}, gym_ui::kLandscape);
    GameObject* card = Node(rt, start, "Card", {0, 0}, {760, 420});
    style::Paint(card, style::kPanel);
    Text(rt, card, "Title", "Vexor Glider", {0, 130}, {680, 80}, 52, style::kSky);
    Text(rt, card, "Hint", "Sentuh dan tahan layar untuk naik,\nlepaskan untuk turun. Hindari rintangan!", {0, 20},
         {680, 120}, 28, style::kInk);
    Action(rt, card, "Start", "TERBANG", {120, -130}, {280, 96}, style::kLeaf, [s] { s->StartFlight(); });
    Action(rt, card, "Back", "Kembali", {-180, -130}, {240, 96}, style::kBerry, [s] { s->Back(); });
    session.startPanel = start;

    GameObject* hud = Node(rt, canvas, "HUD", {0, 0}, gym_ui::kLandscape);
    GameObject* bar = Node(rt, hud, "TopBar", {0, 320}, {1280, 80});
    style::Paint(bar, style::kShade);
    Text(rt, bar, "DistanceCaption", "Jarak", {-520, 0}, {160, 60}, 28, engine::Color::White());
    // Texts created empty are the ones whose pointers go to the session; captions with fixed words
    // are not kept.
    session.distanceText = Text(rt, bar, "Distance", "", {-360, 0}, {200, 60}, 34, style::kSun);
    Text(rt, bar, "ItemsCaption", "Item", {-60, 0}, {140, 60}, 28, engine::Color::White());
    session.itemsText = Text(rt, bar, "Items", "", {60, 0}, {120, 60}, 34, style::kSun);
    // The button hangs on the HUD rather than on the bar, at the bar's height, and so is hidden
    // along with the rest of the HUD.
    Action(rt, hud, "Pause", "II", {580, 320}, {96, 72}, style::kSun, [s] { s->Pause(); });
    session.hud = hud;

    GameObject* pause = Node(rt, canvas, "PausePanel", {0, 0}, gym_ui::kLandscape);
    style::Paint(pause, style::kShade);
    GameObject* window = Node(rt, pause, "Window", {0, 0}, {560, 420});
    style::Paint(window, style::kPanel);
    Text(rt, window, "Title", "PAUSE", {0, 140}, {480, 80}, 48, style::kInk);
    Action(rt, window, "Resume", "Lanjut", {0, 20}, {300, 96}, style::kLeaf, [s] { s->Resume(); });
    Action(rt, window, "Quit", "Keluar", {0, -110}, {300, 96}, style::kBerry, [s] { s->Back(); });
    session.pausePanel = pause;

    GameObject* result = Node(rt, canvas, "ResultPanel", {0, 0}, gym_ui::kLandscape);
    style::Paint(result, style::kShade);
    GameObject* panel = Node(rt, result, "Panel", {0, 0}, {820, 520});
    style::Paint(panel, style::kPanel);
    Text(rt, panel, "Title", "JATUH!", {0, 190}, {700, 80}, 52, style::kBerry);
    session.resultDistanceText = Text(rt, panel, "Distance", "", {0, 100}, {700, 60}, 36, style::kInk);
    session.resultItemsText = Text(rt, panel, "Items", "", {0, 40}, {700, 60}, 32, style::kInk);
    session.resultBestText = Text(rt, panel, "Best", "", {0, -20}, {700, 60}, 32, style::kInk);
    session.resultRecordText = Text(rt, panel, "Record", "", {0, -80}, {700, 60}, 34, style::kSun);
    Action(rt, panel, "Retry", "Ulangi", {150, -180}, {280, 96}, style::kLeaf, [s] { s->Retry(); });
    Action(rt, panel, "Back", "Kembali", {-170, -180}, {260, 96}, style::kBerry, [s] { s->Back(); });
    session.resultPanel = result;
    // Only the start panel shows until the first flight.
    for (GameObject* hidden : {hud, pause, result})
        hidden->SetActive(false);
}

// Gives the course, or nothing after logging why: no game master, an asset that is absent or of
// another type, or JSON that does not parse. The asset has to be loaded before the scene is built,
// since nothing here waits for it.
std::optional<GliderCourse> RegistryCourse(Runtime& rt) {
    const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject("GliderCourse") : nullptr;
    const auto* data = asset ? asset->As<engine::DataAsset>() : nullptr;
    if (!data) {
        rt.log().Error("content error: no glider course \"GliderCourse\" is loaded");
        return std::nullopt;
    }
    std::string error;
    auto course = GliderCourse::FromJson(data->json, &error);
    if (!course) rt.log().Error("content error: " + error);
    return course;
}

}  // namespace

// The callback captures the course by reference, so it has to run before this function returns;
// the course need not outlive the call.
void BuildGliderScene(Runtime& runtime, const GliderCourse& course) {
    runtime.Build([&] {
        GameObject* cameraObject = runtime.CreateGameObject("Main Camera");
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->projection = engine::CameraProjection::Orthographic;
        camera->orthographicSize = kViewHalfHeight;
        camera->backgroundColor = kGliderSky;
        cameraObject->transform().SetPosition({0, 0, -10});

        BuildCourse(runtime, course);
        VexorGliderBehaviour* glider = BuildGlider(runtime, course);
        auto* game = runtime.CreateGameObject("VexorGliderGame")->AddComponent<VexorGliderGameBehaviour>();
        game->vexorGliderObject = &glider->transform();
        // The pace is set on the game object alone; the scrollers made in Stretch are given just
        // their body and the parallax flag.
        game->scrollSpeed = course.scrollSpeed;

        GameObject* canvas = runtime.CreateGameObject("Canvas");
        style::FitScreen(canvas);
        // The session is added first because BuildUi needs it for the handlers and fills in its
        // panel pointers.
        BuildUi(runtime, canvas, *canvas->AddComponent<GliderSessionBehaviour>());
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

void BuildGliderScene(Runtime& runtime) {
    if (const auto course = RegistryCourse(runtime)) {
        BuildGliderScene(runtime, *course);
        return;
    }
    // Without its course the scene still offers the way back.
    runtime.Build([&] {
        GameObject* canvas = runtime.CreateGameObject("Canvas");
        style::FitScreen(canvas);
        // This session has no panels or texts set. The single button calls nothing on it but Back.
        auto* session = canvas->AddComponent<GliderSessionBehaviour>();
        Action(runtime, canvas, "Back", "Kembali", {0, 0}, {280, 96}, style::kBerry, [session] { session->Back(); });
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
