#include "game/scenes/model_templates.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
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
}

}  // namespace vexor
