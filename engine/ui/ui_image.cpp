/*
 * Stores an image's fill amount, limited to its range.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void UIImage::SetFillAmount(float amount) {
    // Clamping cannot bring NaN into range.
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine
