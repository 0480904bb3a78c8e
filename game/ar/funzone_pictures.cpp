/*
 * Builds registry objects for the AR scenes and converts pictures between the registry's RGBA
 * textures and the camera's BGR frames. OverlayOf goes from texture to frame and folds alpha into
 * the colour, since a frame has three bytes a pixel; TextureAsset goes the other way and makes
 * each pixel opaque. Both swap red and blue on the way.
 */
#include "game/ar/funzone_pictures.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_master.h"

namespace vexor {

engine::GameObject* InstantiateLoaded(engine::Runtime& runtime, const GameMaster& master, const std::string& key,
                                      engine::GameObject* parent) {
    const engine::Asset* asset = master.GetLoadedObject(key);
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    if (!model) return nullptr;
    return runtime.Instantiate(engine::TemplateData{model->templateName, key, model->data}, {}, {}, parent, key);
}

// Reuses a rect or image the icon already has, so a second call on the same icon changes its
// picture instead of stacking components.
void MakeIcon(engine::GameObject* icon, const std::string& key) {
    auto* rect = icon->GetComponent<engine::UIRect>();
    if (!rect) rect = icon->AddComponent<engine::UIRect>();
    rect->SetSizeDelta({128, 128});
    auto* image = icon->GetComponent<engine::UIImage>();
    if (!image) image = icon->AddComponent<engine::UIImage>();
    image->SetSprite(key);
}

engine::ar::CameraFrame OverlayOf(const GameMaster& master, const std::string& key) {
    engine::ar::CameraFrame frame;
    const auto it = master.loadedObjects.find(key);
    const auto* texture = it == master.loadedObjects.end() ? nullptr : it->second.As<engine::Texture>();
    // The byte count must match the size exactly, since the loop below indexes by it: a 2x2
    // texture needs 16 bytes. A mismatch gives the empty frame.
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() != std::size_t(texture->width) * texture->height * 4)
        return frame;
    frame.width = texture->width;
    frame.height = texture->height;
    frame.pixels.resize(std::size_t(frame.width) * frame.height * 3);
    for (std::size_t i = 0, n = std::size_t(frame.width) * frame.height; i < n; ++i) {
        const std::uint8_t* p = &texture->rgba[4 * i];
        std::uint8_t* q = &frame.pixels[3 * i];
        // Alpha is cut, not blended: 127 becomes black, 128 keeps its full colour. Opaque pure red
        // (255, 0, 0) is stored as BGR (12, 12, 255).
        if (p[3] < 128) {
            q[0] = q[1] = q[2] = 0;
        } else {
            // A drawn pixel is never quite black, so that it is not taken for a see-through one.
            q[0] = std::max<std::uint8_t>(p[2], 12);
            q[1] = std::max<std::uint8_t>(p[1], 12);
            q[2] = std::max<std::uint8_t>(p[0], 12);
        }
    }
    return frame;
}

// Expects `frame.pixels` to hold three bytes for each pixel; the size is not checked here.
engine::Asset TextureAsset(const std::string& key, const engine::ar::CameraFrame& frame) {
    auto texture = std::make_shared<engine::Texture>();
    texture->name = key;
    texture->width = frame.width;
    texture->height = frame.height;
    texture->rgba.resize(std::size_t(frame.width) * frame.height * 4);
    for (std::size_t i = 0, n = std::size_t(frame.width) * frame.height; i < n; ++i) {
        texture->rgba[4 * i] = frame.pixels[3 * i + 2];
        texture->rgba[4 * i + 1] = frame.pixels[3 * i + 1];
        texture->rgba[4 * i + 2] = frame.pixels[3 * i];
        texture->rgba[4 * i + 3] = 255;
    }
    return engine::Asset::Of<engine::Texture>("texture", std::shared_ptr<const engine::Texture>(std::move(texture)));
}

}  // namespace vexor
