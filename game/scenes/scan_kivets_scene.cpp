/*
 * Builds the card-scanning scene in one runtime.Build callback: the shared scan parts first, then
 * an image target for each built-in character id, then the content holders and the manager that
 * receives pointers to them, and last the closing step of the shared parts.
 */
#include "game/scenes/scan_kivets_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/sprite_renderer.h"
#include "game/ar/scan_kivets_manager.h"
#include "game/progress/character_list.h"
#include "game/scenes/scan_scene_parts.h"

namespace vexor {

void BuildScanKivetsScene(engine::Runtime& runtime) {
    runtime.Build([&] {
        ScanSceneParts parts = BuildScanSceneParts(runtime);
        for (const std::string& id : CharacterList::Builtin().ids())
            AddImageTarget(runtime, parts, id);
        engine::GameObject* vexors = runtime.CreateGameObject("VexorContainer", parts.objects);
        engine::GameObject* image = runtime.CreateGameObject("Image2D", parts.objects);
        engine::GameObject* effect2D = runtime.CreateGameObject("Effect2D", parts.objects);
        engine::GameObject* effect3D = runtime.CreateGameObject("Effect3D", parts.objects);
        // These three carry their own inactive flag, so activating "Objects" alone shows none of
        // them; "VexorContainer" has no such flag and simply follows its parent.
        for (engine::GameObject* hidden : {image, effect2D, effect3D})
            hidden->SetActive(false);

        auto* manager = runtime.CreateGameObject("ScanKivetsManager")->AddComponent<ScanKivetsManager>();
        manager->defaultContainerPos = parts.resting;
        manager->objectsContainer = parts.objects;
        manager->vexorContainer = vexors;
        manager->image2DRenderer = image->AddComponent<engine::SpriteRenderer>();
        manager->effect2D = effect2D;
        manager->effect3D = effect3D;
        FinishScanScene(runtime, parts);
        return parts.canvas;
    });
}

}  // namespace vexor
