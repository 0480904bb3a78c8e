#include "engine/render/draw_snapshot.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

namespace {
bool Drawn(const Component& c) {
    return c.isActiveAndEnabled();
}
}  // namespace

DrawSnapshot BuildDrawSnapshot(const Runtime& runtime) {
    DrawSnapshot snapshot;
    snapshot.frame = runtime.time().frameCount;
    if (const Device* device = runtime.FindService<Device>())
        snapshot.screenSize = {static_cast<float>(device->ScreenWidth()), static_cast<float>(device->ScreenHeight())};
    else
        snapshot.screenSize = {1280, 720};

    for (GameObject* object : runtime.Objects()) {
        if (!object->activeInHierarchy()) continue;
        for (const auto& component : object->components()) {
            if (!Drawn(*component)) continue;
            const Component* c = component.get();
            if (const auto* camera = dynamic_cast<const Camera*>(c)) {
                snapshot.cameras.push_back({object->Path(), camera->worldToCameraMatrix(), camera->projectionMatrix(),
                                            camera->pixelRect(), camera->depth, camera->backgroundColor,
                                            camera->cullingMask, camera->orthographic()});
            } else if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
                if (!mesh->visible) continue;
                snapshot.meshes.push_back({object->Path(), object->transform().localToWorldMatrix(), mesh->meshKey,
                                           mesh->primitive, mesh->color, mesh->textureKey, object->layer()});
            } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
                if (!sprite->visible || sprite->spriteKey.empty()) continue;
                snapshot.sprites.push_back({object->Path(), object->transform().localToWorldMatrix(), sprite->spriteKey,
                                            sprite->color, sprite->sortingOrder, sprite->flipX, sprite->flipY,
                                            object->layer()});
            } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
                if (!particles->isPlaying()) continue;
                snapshot.particles.push_back({object->Path(), object->transform().localToWorldMatrix(),
                                              particles->emission, particles->textureKey, particles->isEmitting(),
                                              particles->time(), particles->playCount(), object->layer()});
            } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(c)) {
                if (trail->points().empty()) continue;
                snapshot.trails.push_back({object->Path(),
                                           {trail->points().begin(), trail->points().end()},
                                           trail->startWidth,
                                           trail->endWidth,
                                           trail->color,
                                           trail->textureKey,
                                           object->layer()});
            }
        }
    }
    std::stable_sort(snapshot.cameras.begin(), snapshot.cameras.end(),
                     [](const CameraDraw& a, const CameraDraw& b) { return a.depth < b.depth; });
    std::stable_sort(snapshot.sprites.begin(), snapshot.sprites.end(),
                     [](const SpriteDraw& a, const SpriteDraw& b) { return a.sortingOrder < b.sortingOrder; });
    AppendUIDrawList(runtime, snapshot.ui);
    return snapshot;
}

}  // namespace engine
