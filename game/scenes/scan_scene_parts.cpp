/*
 * Builds what the scan scenes have in common, in three steps. BuildScanSceneParts creates the
 * tracker, containers and canvas and returns pointers to them; AddImageTarget then hangs targets
 * under the returned parent; FinishScanScene hides the content and adds the overlays. The callers
 * share the ScanSceneParts value between these calls, so the first step must come before the
 * others.
 */
#include "game/scenes/scan_scene_parts.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/ar/image_target_behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ar/dv_image_tracker.h"
#include "game/ar/target_helper_behaviour.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/scan_kivets_scene.h"
#include "game/scenes/scene_style.h"

namespace vexor {
namespace {

// Both transitions start from any state, so TargetState alone picks the clip: 0 plays "locked"
// once, 1 loops "aim". The default of 1 makes the frame start out aiming.
constexpr const char* kAimingFrameController = R"({
  "parameters": [{"name": "TargetState", "type": "int", "default": 1}],
  "clips": [{"name": "aim", "length": 1, "loop": true}, {"name": "locked", "length": 0.3}],
  "states": [{"name": "Aim", "clip": "aim"}, {"name": "Locked", "clip": "locked"}],
  "transitions": [
    {"from": "*", "to": "Locked", "conditions": [{"parameter": "TargetState", "mode": "equals", "threshold": 0}]},
    {"from": "*", "to": "Aim", "conditions": [{"parameter": "TargetState", "mode": "equals", "threshold": 1}]}
  ]
})";

}  // namespace

ScanSceneParts BuildScanSceneParts(engine::Runtime& runtime) {
    using engine::Vec2;
    ScanSceneParts parts;
    runtime.CreateGameObject("ARCamera")->AddComponent<DvImageTracker>();
    parts.targets = runtime.CreateGameObject("Targets");
    parts.resting = runtime.CreateGameObject("DefaultContainer");
    parts.objects = runtime.CreateGameObject("Objects", parts.resting);

    parts.canvas = runtime.CreateGameObject("Canvas");
    parts.canvas->AddComponent<engine::UIRect>()->SetSizeDelta({1280, 720});
    engine::GameObject* frame = runtime.CreateGameObject("TargetHelper", parts.canvas);
    frame->AddComponent<engine::UIRect>()->SetSizeDelta({600, 600});
    auto* helper = frame->AddComponent<TargetHelperBehaviour>();
    // A controller that fails to load is only logged: the helper's animator stays unassigned and
    // the rest of the scene is still built.
    std::string error;
    if (auto controller = engine::LoadAnimatorController(kAimingFrameController, &error))
        helper->targetHelperAnimator = frame->AddComponent<engine::Animator>(controller);
    else
        runtime.log().Error("scan scene: aiming frame animation: " + error);
    engine::GameObject* message = runtime.CreateGameObject("Message", frame);
    // The Place call further down sets this rect again, so the message's final size is 900 x 60.
    message->AddComponent<engine::UIRect>()->SetSizeDelta({600, 120});
    helper->targetMessage = message->AddComponent<engine::UIText>();

    engine::GameObject* back = runtime.CreateGameObject("Kembali", parts.canvas);
    back->AddComponent<engine::UIRect>()->SetSizeDelta({200, 80});
    runtime.CreateGameObject("Label", back)->AddComponent<engine::UIText>()->SetText("Kembali");
    back->AddComponent<engine::UIButton>()->onClick.AddListener(
        [] { DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_BACK_BUTTON, nullptr); });

    // Over the camera picture: the aiming frame's corners, its message under them and the back button.
    style::FitScreen(parts.canvas);
    style::Place(frame, {0, 20}, {600, 600});
    // Each corner gets a flat and an upright bar whose outer edges lie on the 600 x 600 frame. For
    // corner {1, 1} the flat 90 x 10 bar is centred at (255, 295) and reaches 300 both ways; the
    // upright one sits at (295, 255).
    for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{-1, 1}, Vec2{1, 1}}) {
        for (const bool across : {true, false}) {
            engine::GameObject* bar = runtime.CreateGameObject("Corner", frame);
            const Vec2 size = across ? Vec2{90, 10} : Vec2{10, 90};
            style::Place(bar, {corner.x * (300 - size.x / 2), corner.y * (300 - size.y / 2)}, size);
            style::Paint(bar, engine::Color::White());
        }
    }
    // Relative to the frame, whose centre is 20 above the canvas centre: the text is centred at
    // -320 on the canvas and spans -350 to -290, between the frame's lower edge at -280 and the
    // screen's at -360.
    style::Place(message, {0, -340}, {900, 60});
    style::Type(message, 30, engine::Color::White());
    // Leaves a margin of 20 to the left and upper screen edges: 640 - 520 - 100 and 360 - 300 -
    // 40.
    style::Place(back, {-520, 300}, {200, 80});
    style::Button(back, style::kBerry, 28, engine::Color::White());
    return parts;
}

// The one name serves as both object name and target name, so it has to match an entry of the
// Kivet database.
void AddImageTarget(engine::Runtime& runtime, ScanSceneParts& parts, const std::string& name) {
    auto* target = runtime.CreateGameObject(name, parts.targets)->AddComponent<engine::ar::ImageTargetBehaviour>();
    target->targetName = name;
    target->databaseFile = kKivetTargetDatabase;
    target->storage = engine::ar::TargetStorage::Content;
}

void FinishScanScene(engine::Runtime& runtime, ScanSceneParts& parts) {
    // Deactivating the parent hides all content under it, whatever the children's own flags are.
    parts.objects->SetActive(false);
    style::Curtain(&ChangeSceneClosureBehaviour::Build(runtime, parts.canvas)->gameObject());
    style::InformationWindow(&InformationWindowBehaviour::Build(runtime, parts.canvas)->gameObject());
}

}  // namespace vexor
