/*
 * Writes the collision table for the fighter layers into the physics world, once per world.
 */
#include "game/city/fighter_layers.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace vexor {

void UseFighterLayers(engine::Runtime& runtime) {
    auto* physics = runtime.FindService<engine::PhysicsWorld>();
    // The enemy-to-enemy rule doubles as the mark that the table is written, so repeated calls
    // return early and leave later changes to other pairs alone.
    if (!physics || physics->GetIgnoreLayerCollision(FighterLayers::Enemy, FighterLayers::Enemy)) return;
    for (int layer = 0; layer < engine::kLayerCount; ++layer) {
        physics->IgnoreLayerCollision(FighterLayers::PlayerVolume, layer, layer != FighterLayers::Enemy);
        physics->IgnoreLayerCollision(FighterLayers::EnemyVolume, layer, layer != FighterLayers::Player);
    }
    physics->IgnoreLayerCollision(FighterLayers::Enemy, FighterLayers::Enemy, true);
    physics->IgnoreLayerCollision(FighterLayers::Enemy, 0, true);
}

}  // namespace vexor
