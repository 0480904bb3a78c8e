/*
 * Enabling clears all the listed pools before it fills the first one, skips null entries, and
 * keeps the parent it defaulted to.
 */
#include "game/loading/pool_initializer.h"

#include "engine/core/object_pool.h"

namespace vexor {

void PoolInitializer::OnEnable() {
    if (!parent) parent = &gameObject();
    for (engine::ObjectPool* pool : pools)
        if (pool) pool->Clear();
    for (engine::ObjectPool* pool : pools)
        if (pool) pool->Fill(parent);
}

void PoolInitializer::OnDisable() {
    for (engine::ObjectPool* pool : pools)
        if (pool) pool->Clear();
}

}  // namespace vexor
