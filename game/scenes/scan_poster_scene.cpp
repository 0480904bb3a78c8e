/*
 * Builds the poster-scanning scene from the shared scan parts, a single poster target and a
 * behaviour that gets the content containers and the list of pose names.
 */
#include "game/scenes/scan_poster_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/ar/dv_poster_scan_behaviour.h"
#include "game/progress/character_list.h"
#include "game/scenes/scan_scene_parts.h"

namespace vexor {

void BuildScanPosterScene(engine::Runtime& runtime) {
    runtime.Build([&] {
        ScanSceneParts parts = BuildScanSceneParts(runtime);
        AddImageTarget(runtime, parts, DvPosterScanBehaviour::kPosterCID);
        auto* scan = runtime.CreateGameObject("PosterScan")->AddComponent<DvPosterScanBehaviour>();
        scan->defaultContainerPos = parts.resting;
        scan->objectsContainer = parts.objects;
        // The search with start 0 matches only a prefix: an id "VXR_A" would add "VXR_A_POSE",
        // while ids that begin otherwise are skipped.
        for (const std::string& id : CharacterList::Builtin().ids())
            if (id.rfind("VXR_", 0) == 0) scan->listCID.push_back(id + "_POSE");  // the robots' poses, in its group
        FinishScanScene(runtime, parts);
        return parts.canvas;
    });
}

}  // namespace vexor
