#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {

/// A camera picture as a renderer draws it: 8-bit BGR rows from the top, no padding
/// (`bgr.size() == width * height * 3`).
struct CameraPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
    /// Different for every new picture in the process, so a back end uploads a picture only when it changed.
    std::int64_t serial = 0;
};

/// Shows the live picture of a camera source (what a tracker sees) in the scene: behind everything, covering the
/// screen (cropped to keep its shape), or as a surface, a 1 x 1 quad centred on its object and facing -z, that the
/// scene's cameras draw like a mesh.
///
/// `source` is asked once per drawn frame for the current picture; a picture counts as new when its `frame`
/// number changes. No picture (a dark camera) draws nothing.
class CameraBackground : public Component {
public:
    enum class Placement { Screen, Surface };
    struct Frame {
        const std::uint8_t* bgr = nullptr;
        int width = 0;
        int height = 0;
        std::int64_t frame = 0;
    };

    std::function<Frame()> source;
    Placement placement = Placement::Screen;

    /// The current picture, copied from the source when it changed; null when the source has none. The copy goes
    /// into the same buffer each time unless a snapshot still holds the previous picture.
    std::shared_ptr<const CameraPicture> Picture();

private:
    std::shared_ptr<CameraPicture> picture_;
    std::int64_t frame_ = -1;
};

}  // namespace engine
