#include "game/scenes/start_up_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/game_master.h"
#include "game/core/information_window_behaviour.h"
#include "game/online/emak_emak_behaviour.h"
#include "game/online/start_up_manager.h"
#include "game/progress/save_data_manager.h"

namespace vexor {

void BuildStartUpScene(engine::Runtime& runtime) {
    const StartUpSceneSettings defaults;
    const StartUpSceneSettings* found = runtime.FindService<StartUpSceneSettings>();
    const StartUpSceneSettings& settings = found ? *found : defaults;

    // A second load of the scene brings a copy of this object; the game master's single-instance rule removes it.
    engine::GameObject* masterObject = runtime.CreateGameObject("GameMaster");
    auto* saves = masterObject->AddComponent<SaveDataManager>();
    auto* master = masterObject->AddComponent<GameMaster>();
    auto* guard = masterObject->AddComponent<EmakEmakBehaviour>();
    master->saveManager = saves;
    master->emakManager = guard;
    guard->warningTimeList = settings.warningTimes;
    guard->openServerTime = settings.openingTime;
    guard->reminderTimer = settings.reminderSeconds;
    guard->bypass = settings.guardBypass;

    engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
    canvas->AddComponent<engine::UIRect>()->SetSizeDelta({1920, 1080});
    runtime.CreateGameObject("Title", canvas)->AddComponent<engine::UIText>()->SetText("Brivanta Vexor Nebula");
    InformationWindowBehaviour::Build(runtime, nullptr);

    runtime.CreateGameObject("StartUpManager")->AddComponent<StartUpManager>();
}

}  // namespace vexor
