#include "engine/render/camera_background.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::int64_t> g_nextSerial{1};
}

std::shared_ptr<const CameraPicture> CameraBackground::Picture() {
    if (!source) return nullptr;
    const Frame f = source();
    if (!f.bgr || f.width <= 0 || f.height <= 0) return nullptr;
    if (picture_ && f.frame == frame_ && picture_->width == f.width && picture_->height == f.height) return picture_;
    // A back end that keeps snapshots may still hold the last picture: that one stays as it was.
    if (!picture_ || picture_.use_count() > 1) picture_ = std::make_shared<CameraPicture>();
    const std::size_t bytes = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 3;
    picture_->bgr.assign(f.bgr, f.bgr + bytes);
    picture_->width = f.width;
    picture_->height = f.height;
    picture_->serial = g_nextSerial.fetch_add(1, std::memory_order_relaxed);
    frame_ = f.frame;
    return picture_;
}

}  // namespace engine
