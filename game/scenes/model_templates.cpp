#include "game/scenes/model_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/turntable.h"
#include "game/hillrace/hill_track.h"

namespace vexor {

void RegisterModelTemplates(engine::Runtime& runtime) {
    for (const char* name : {"PoseModel", "CharacterModel", "CarModel", "FaceMask"}) {
        runtime.RegisterTemplate(name, [model = std::string(name)](engine::Runtime& rt) {
            engine::GameObject* root = rt.CreateGameObject(model);
            rt.CreateGameObject("Body", root);
            return root;
        });
    }
    RegisterHillCarTemplate(runtime);
    // The poster's hologram console: a base and the turntable a character stands on, spinning about its depth axis.
    runtime.RegisterTemplate("HoloConsole", [](engine::Runtime& rt) {
        engine::GameObject* root = rt.CreateGameObject("HoloConsole");
        rt.CreateGameObject("Base", root);
        auto* turntable = rt.CreateGameObject("Turntable", root)->AddComponent<engine::Turntable>();
        turntable->axis = engine::TurnAxis::Depth;
        return root;
    });
}

}  // namespace vexor
