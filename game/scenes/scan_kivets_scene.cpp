#include "game/scenes/scan_kivets_scene.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/ar/image_target_behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ar/dv_image_tracker.h"
#include "game/ar/scan_kivets_manager.h"
#include "game/ar/target_helper_behaviour.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/progress/character_list.h"

namespace vexor {
namespace {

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

void BuildScanKivetsScene(engine::Runtime& runtime) {
    runtime.Build([&] {
        engine::GameObject* camera = runtime.CreateGameObject("ARCamera");
        camera->AddComponent<DvImageTracker>();

        engine::GameObject* targets = runtime.CreateGameObject("Targets");
        std::vector<std::string> ids = CharacterList::Builtin().ids();
        for (const std::string& id : ids) {
            auto* target = runtime.CreateGameObject(id, targets)->AddComponent<engine::ar::ImageTargetBehaviour>();
            target->targetName = id;
            target->databaseFile = kKivetTargetDatabase;
            target->storage = engine::ar::TargetStorage::Packaged;
        }

        engine::GameObject* resting = runtime.CreateGameObject("DefaultContainer");
        engine::GameObject* objects = runtime.CreateGameObject("Objects", resting);
        engine::GameObject* vexors = runtime.CreateGameObject("VexorContainer", objects);
        engine::GameObject* image = runtime.CreateGameObject("Image2D", objects);
        engine::GameObject* effect2D = runtime.CreateGameObject("Effect2D", objects);
        engine::GameObject* effect3D = runtime.CreateGameObject("Effect3D", objects);
        for (engine::GameObject* hidden : {image, effect2D, effect3D, objects}) hidden->SetActive(false);

        auto* manager = runtime.CreateGameObject("ScanKivetsManager")->AddComponent<ScanKivetsManager>();
        manager->defaultContainerPos = resting;
        manager->objectsContainer = objects;
        manager->vexorContainer = vexors;
        manager->image2DRenderer = image->AddComponent<engine::SpriteRenderer>();
        manager->effect2D = effect2D;
        manager->effect3D = effect3D;

        engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
        canvas->AddComponent<engine::UIRect>()->SetSizeDelta({1280, 720});
        engine::GameObject* frame = runtime.CreateGameObject("TargetHelper", canvas);
        frame->AddComponent<engine::UIRect>()->SetSizeDelta({600, 600});
        auto* helper = frame->AddComponent<TargetHelperBehaviour>();
        std::string error;
        if (auto controller = engine::LoadAnimatorController(kAimingFrameController, &error))
            helper->targetHelperAnimator = frame->AddComponent<engine::Animator>(controller);
        else
            runtime.log().Error("scan scene: aiming frame animation: " + error);
        engine::GameObject* message = runtime.CreateGameObject("Message", frame);
        message->AddComponent<engine::UIRect>()->SetSizeDelta({600, 120});
        helper->targetMessage = message->AddComponent<engine::UIText>();

        engine::GameObject* back = runtime.CreateGameObject("Kembali", canvas);
        back->AddComponent<engine::UIRect>()->SetSizeDelta({200, 80});
        runtime.CreateGameObject("Label", back)->AddComponent<engine::UIText>()->SetText("Kembali");
        back->AddComponent<engine::UIButton>()->onClick.AddListener([] {
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_BACK_BUTTON, nullptr);
        });

        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
