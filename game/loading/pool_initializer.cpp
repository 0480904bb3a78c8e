#include "game/loading/pool_initializer.h"

#include "game/loading/object_pool.h"

namespace vexor {

void PoolInitializer::OnEnable() {
    if (!parent) parent = &gameObject();
    for (ObjectPool* pool : pools)
        if (pool) pool->Clear();
    for (ObjectPool* pool : pools)
        if (pool) pool->Fill(parent);
}

void PoolInitializer::OnDisable() {
    for (ObjectPool* pool : pools)
        if (pool) pool->Clear();
}

}  // namespace vexor
