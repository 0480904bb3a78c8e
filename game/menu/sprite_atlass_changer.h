#pragma once

#include "engine/core/component.h"

namespace engine {
class SpriteAtlas;
class UIImage;
}  // namespace engine

namespace vexor {

/// When its scene starts, with an atlas set, replaces the picture of `image` (its own object's image when null)
/// by the atlas picture of the same name. A name the atlas lacks keeps its picture and is logged.
class SpriteAtlassChanger : public engine::Component {
public:
    const engine::SpriteAtlas* atlas = nullptr;
    engine::UIImage* image = nullptr;

protected:
    void Start() override;
};

}  // namespace vexor
