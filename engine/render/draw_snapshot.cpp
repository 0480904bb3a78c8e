/*
 * Copies the drawable state of the live scene into a snapshot that can be read without the scene.
 * One walk over the objects sorts active components into a list per kind; then the lists are
 * trimmed and ordered, the UI list is filled, and cameras shown by UI views are tied to their UI
 * items. The lists are refilled in place, so an item may still hold an earlier frame's values: a
 * field added to a draw struct must also be set here.
 */
#include "engine/render/draw_snapshot.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/draw_reuse.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

using draw_reuse::Refill;

// Starts from an empty snapshot, so there is no storage to reuse; a caller that draws frame after
// frame does better to keep one and use the other overload.
DrawSnapshot BuildDrawSnapshot(const Runtime& runtime) {
    DrawSnapshot snapshot;
    BuildDrawSnapshot(runtime, snapshot);
    return snapshot;
}

void BuildDrawSnapshot(const Runtime& runtime, DrawSnapshot& snapshot) {
    snapshot.frame = runtime.time().frameCount;
    // The fallback size must stay equal to the one in `Camera::ScreenSize`, since the camera
    // viewports below are in pixels of that screen.
    if (const Device* device = runtime.FindService<Device>())
        snapshot.screenSize = {static_cast<float>(device->ScreenWidth()), static_cast<float>(device->ScreenHeight())};
    else
        snapshot.screenSize = {1280, 720};

    // Each `Refill` refers to its list and counts the items used so far, so until `Finish` the
    // lists may hold leftovers past that count.
    Refill cameras(snapshot.cameras);
    Refill pictures(snapshot.cameraPictures);
    Refill meshes(snapshot.meshes);
    Refill sprites(snapshot.sprites);
    Refill particles(snapshot.particles);
    Refill trails(snapshot.trails);
    runtime.ForEachObject([&](GameObject& o) {
        GameObject* object = &o;
        if (!object->activeInHierarchy()) return;
        for (const auto& component : object->components()) {
            if (!component->isActiveAndEnabled()) continue;
            Component* c = component.get();
            // The first type that matches takes the component, so each component lands in at most
            // one list; a class derived from one of these types is drawn as that type.
            if (const auto* camera = dynamic_cast<const Camera*>(c)) {
                // `inUI` is the one field not set here; it is cleared for all cameras once the UI
                // list exists.
                CameraDraw& d = cameras.Next();
                object->PathInto(d.path);
                d.view = camera->worldToCameraMatrix();
                d.projection = camera->projectionMatrix();
                d.viewport = camera->pixelRect();
                d.depth = camera->depth;
                d.background = camera->backgroundColor;
                d.cullingMask = camera->cullingMask;
                d.orthographic = camera->orthographic();
                d.clearColor = camera->clearFlags == CameraClearFlags::SolidColor;
            } else if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
                // Tests that can reject a component come before `Next`, so that nothing skipped
                // uses up an item.
                if (!mesh->visible) continue;
                MeshDraw& d = meshes.Next();
                object->PathInto(d.path);
                d.world = object->transform().localToWorldMatrix();
                d.meshKey = mesh->meshKey;
                d.primitive = mesh->primitive;
                d.color = mesh->color;
                d.textureKey = mesh->textureKey;
                d.layer = object->layer();
            } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
                if (!sprite->visible || sprite->spriteKey.empty()) continue;
                SpriteDraw& d = sprites.Next();
                object->PathInto(d.path);
                d.world = object->transform().localToWorldMatrix();
                d.spriteKey = sprite->spriteKey;
                d.color = sprite->color;
                d.sortingOrder = sprite->sortingOrder;
                d.flipX = sprite->flipX;
                d.flipY = sprite->flipY;
                d.layer = object->layer();
            } else if (const auto* system = dynamic_cast<const ParticleSystem*>(c)) {
                // Only `isPlaying` decides whether the system is listed; `emitting` is passed on
                // for the renderer to act on.
                if (!system->isPlaying()) continue;
                ParticleDraw& d = particles.Next();
                object->PathInto(d.path);
                d.world = object->transform().localToWorldMatrix();
                d.emission = system->emission;
                d.textureKey = system->textureKey;
                d.emitting = system->isEmitting();
                d.time = system->time();
                d.playCount = system->playCount();
                d.layer = object->layer();
            } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(c)) {
                if (trail->points().empty()) continue;
                TrailDraw& d = trails.Next();
                object->PathInto(d.path);
                // Copying into the item's own vector reuses its capacity and keeps the snapshot
                // independent of the trail, which goes on changing.
                d.points.assign(trail->points().begin(), trail->points().end());
                d.startWidth = trail->startWidth;
                d.endWidth = trail->endWidth;
                d.color = trail->color;
                d.textureKey = trail->textureKey;
                d.layer = object->layer();
            } else if (auto* background = dynamic_cast<CameraBackground*>(c)) {
                // The item is taken before it is known whether there is a picture, because the old
                // hold that must be released first sits in the item itself.
                CameraPictureDraw& d = pictures.Next();
                // The last frame's hold on the picture goes first, so a new camera frame can reuse its buffer.
                d.picture.reset();
                d.picture = background->Picture();
                if (!d.picture) {
                    // Hands the item back, so the next background uses it or `Finish` drops it.
                    pictures.Undo();
                    continue;
                }
                object->PathInto(d.path);
                d.placement = background->placement;
                d.world = object->transform().localToWorldMatrix();
                d.layer = object->layer();
            }
        }
    });
    // Trimming has to come before the sorts: with 5 cameras last frame and 3 now, the 2 leftovers
    // would otherwise be sorted in among the current ones.
    cameras.Finish();
    pictures.Finish();
    meshes.Finish();
    sprites.Finish();
    particles.Finish();
    trails.Finish();
    // Stability keeps creation order among equals: depths 1, 0, 1 come out as the second, first
    // and third camera.
    draw_reuse::StableSortInPlace(snapshot.cameras, [](const CameraDraw& d) { return d.depth; });
    draw_reuse::StableSortInPlace(snapshot.sprites, [](const SpriteDraw& d) { return d.sortingOrder; });
    FillUIDrawList(runtime, snapshot.ui);
    // A reused item may still be marked from the last frame, which would keep its camera from
    // being matched below.
    for (CameraDraw& camera : snapshot.cameras)
        camera.inUI = false;
    for (const UIDraw& item : snapshot.ui) {
        if (item.kind != UIDraw::Kind::Camera) continue;
        for (CameraDraw& camera : snapshot.cameras) {
            // Cameras are matched by path, which need not be unique. Skipping those already taken
            // lets two views with the same path get two cameras; when none is left, the view gets
            // none.
            if (camera.path != item.camera || camera.inUI) continue;
            camera.inUI = true;
            // The rect replaces the camera's own viewport, so the projection must follow its
            // shape: a vertical scale of 2 in a 200 x 100 rect gives a horizontal scale of 2 * 100
            // / 200 = 1.
            camera.viewport = item.rect;
            // Both projections scale x by 1 / aspect against y: the view's own shape keeps the picture unstretched.
            if (item.rect.size.x > 0 && item.rect.size.y > 0)
                camera.projection(0, 0) = camera.projection(1, 1) * item.rect.size.y / item.rect.size.x;
            break;
        }
    }
}

}  // namespace engine
