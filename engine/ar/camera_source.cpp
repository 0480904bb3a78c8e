/*
 * Hands out queued frames in the order they were pushed, once started and not denied.
 */
#include "engine/ar/camera_source.h"

#include "engine/core/clock.h"

namespace engine::ar {

bool InjectedCameraSource::Push(CameraFrame frame) {
    if (frame.Empty()) return false;
    queue_.push_back(std::move(frame));
    return true;
}

bool InjectedCameraSource::Start() {
    if (denied_) return Deny("camera denied");
    return Grant(width_, height_);
}

bool InjectedCameraSource::Read(CameraFrame& frame) {
    if (!running_ || queue_.empty()) return false;
    frame = std::move(queue_.front());
    queue_.pop_front();
    // Stamped on reading, not on pushing, so time spent in the queue does not count.
    frame.timestamp = clock_.Seconds();
    width_ = frame.width;
    height_ = frame.height;
    return true;
}

}  // namespace engine::ar
