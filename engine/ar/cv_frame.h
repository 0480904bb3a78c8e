#pragma once

// Private to engine/ar's sources: the bridge between our frames and OpenCV's matrices.

#include <opencv2/core.hpp>

#include "engine/ar/camera_source.h"

namespace engine::ar {

/// A frame from an 8-bit picture of 1, 3 or 4 channels (grey and BGRA are turned into BGR).
CameraFrame FromMat(const cv::Mat& image);

/// A view of the frame's pixels; valid while the frame lives and is not resized.
inline cv::Mat ToMat(const CameraFrame& frame) {
    return cv::Mat(frame.height, frame.width, CV_8UC3, const_cast<std::uint8_t*>(frame.pixels.data()));
}

}  // namespace engine::ar
