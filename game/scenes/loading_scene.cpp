#include "game/scenes/loading_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/content_location.h"
#include "game/loading/loading_closure_behaviour.h"
#include "game/loading/loading_scene_behaviour.h"

namespace vexor {

void BuildLoadingScene(engine::Runtime& runtime) {
    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    canvas->AddComponent<engine::UIRect>();
    LoadingClosureBehaviour::Build(runtime, canvas);
    InformationWindowBehaviour::Build(runtime, canvas);
    auto* behaviour = runtime.CreateGameObject("LoadingScene")->AddComponent<LoadingSceneBehaviour>();
    if (const auto* content = runtime.FindService<ContentLocation>()) behaviour->catalogueLocation = content->location;
}

}  // namespace vexor
