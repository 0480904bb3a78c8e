/*
 * Assembles the loading screen under one canvas: the closure's and the information window's own
 * Build functions make their objects, and the style helpers then place and colour them, with
 * children found by name. The order on the canvas is backdrop, closure, information window.
 */
#include "game/scenes/loading_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/content_location.h"
#include "game/loading/loading_closure_behaviour.h"
#include "game/loading/loading_scene_behaviour.h"
#include "game/scenes/scene_style.h"

namespace vexor {

void BuildLoadingScene(engine::Runtime& runtime) {
    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    style::FitScreen(canvas);
    style::Backdrop(runtime, canvas, style::kNight);
    LoadingClosureBehaviour* closure = LoadingClosureBehaviour::Build(runtime, canvas);
    style::Curtain(&closure->gameObject());
    // The status and percentage are reached through the panel, so without a "Panel" child they are
    // left unstyled and the scene is still built.
    if (engine::GameObject* panel = closure->gameObject().FindChild("Panel")) {
        style::Place(panel->FindChild("Status"), {0, 40}, {1100, 80});
        style::Type(panel->FindChild("Status"), 30, engine::Color::White());
        style::Place(panel->FindChild("Percentage"), {0, -60}, {400, 90});
        style::Type(panel->FindChild("Percentage"), 56, style::kSun);
    }
    style::InformationWindow(&InformationWindowBehaviour::Build(runtime, canvas)->gameObject());
    auto* behaviour = runtime.CreateGameObject("LoadingScene")->AddComponent<LoadingSceneBehaviour>();
    // Without a ContentLocation service, catalogueLocation keeps the value the behaviour was
    // created with.
    if (const auto* content = runtime.FindService<ContentLocation>()) behaviour->catalogueLocation = content->location;
}

}  // namespace vexor
