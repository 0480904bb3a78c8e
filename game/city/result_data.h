#pragma once

#include <optional>

#include "engine/assets/asset.h"

namespace vexor {

/// A game's result for the star result window: the payload of RESULTWINDOW_RESULT_DATA.
struct ResultData {
    std::optional<engine::Sprite> vexorImage;
    int starCount = 0;
    int scoreNum = 0;
    int levelNum = 0;
    int expNum = 0;
    float expSlider = 0;  ///< Percent of the level's threshold, 0 to 100.
};

}  // namespace vexor
