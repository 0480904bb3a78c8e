#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace engine {

/// A picture: the key of its sprite (empty: none), a tint, the greyed look of a locked item, and the filled part
/// (0..1) of a bar or a radial fill.
class UIImage : public Component {
public:
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool greyed() const { return greyed_; }
    void SetGreyed(bool greyed) { greyed_ = greyed; }
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; NaN is ignored.
    void SetFillAmount(float amount);

private:
    std::string sprite_;
    Color color_ = Color::White();
    bool greyed_ = false;
    float fillAmount_ = 1;
};

}  // namespace engine
