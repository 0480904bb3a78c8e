#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

/// Draws a 2D picture in the world at its object's world matrix, one unit per 100 pixels of the sprite, pivot at
/// the sprite's own pivot. Within a camera, sprites draw in increasing `sortingOrder`, then in scene order.
class SpriteRenderer : public Component {
public:
    std::string spriteKey;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    bool visible = true;
};

}  // namespace engine
