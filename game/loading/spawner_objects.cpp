/*
 * Scatters by trial and error: `Start` reads the terrain's extent and corner once, and `Update`
 * draws whole-number points in that rectangle until one has a fitting height, then places a copy
 * there. `gaveUp` ends the work for good, whether the terrain is missing or a frame's draws all
 * fail.
 */
#include "game/loading/spawner_objects.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "game/loading/heightfield_terrain.h"

namespace vexor {

void SpawnerObjects::Start() {
    if (!terrain) {
        runtime().log().Error("terrain scatter " + gameObject().Path() + ": no terrain is set; nothing is placed");
        // Keeps `Update` from reaching the null terrain.
        gaveUp = true;
        return;
    }
    // The casts cut off fractions: a width of 100.7 becomes 100.
    terrainWidth = static_cast<int>(terrain->size.x);
    terrainLength = static_cast<int>(terrain->size.z);
    const engine::Vec3 origin = terrain->gameObject().transform().position();
    terrainPosX = static_cast<int>(origin.x);
    terrainPosZ = static_cast<int>(origin.z);
    if (posMaxIsTerrainHeight) posMax = terrain->size.y;
}

void SpawnerObjects::Update() {
    if (gaveUp || numberOfPlacedObjects >= numberOfObjects) return;
    auto* random = runtime().FindService<engine::Random>();
    engine::Random fallback;
    engine::Random& draw = random ? *random : fallback;
    for (int attempt = 0; attempt < maxDrawsPerFrame; ++attempt) {
        const int x = draw.Range(terrainPosX, terrainPosX + terrainWidth);
        const int z = draw.Range(terrainPosZ, terrainPosZ + terrainLength);
        const engine::Vec3 point{static_cast<float>(x), 0, static_cast<float>(z)};
        const float height = terrain->SampleHeight(point);
        // Both bounds are exclusive, so with `posMin` 0 a point at height 0 is refused. The
        // negated form also refuses a height that is not a number.
        if (!(height > posMin && height < posMax)) continue;
        runtime().Instantiate(objectToPlace, {point.x, height, point.z});
        ++numberOfPlacedObjects;
        // One placement ends the frame's work, so the code after the loop runs only when no draw
        // fitted.
        return;
    }
    gaveUp = true;
    runtime().log().Warning("terrain scatter " + gameObject().Path() + ": no point of the terrain lies between " +
                            std::to_string(posMin) + " and " + std::to_string(posMax) + " in " +
                            std::to_string(maxDrawsPerFrame) + " draws; it gives up after placing " +
                            std::to_string(numberOfPlacedObjects) + " of " + std::to_string(numberOfObjects));
}

}  // namespace vexor
