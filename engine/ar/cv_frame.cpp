/*
 * Copies an OpenCV picture into a frame that owns its pixels, converting it to 8-bit BGR first.
 */
#include "engine/ar/cv_frame.h"

#include <opencv2/imgproc.hpp>

namespace engine::ar {

CameraFrame FromMat(const cv::Mat& image) {
    cv::Mat bgr;
    if (image.channels() == 1) {
        cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    } else if (image.channels() == 4) {
        cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    } else {
        bgr = image;
    }
    if (bgr.depth() != CV_8U) bgr.convertTo(bgr, CV_8U);
    CameraFrame frame;
    frame.width = bgr.cols;
    frame.height = bgr.rows;
    frame.pixels.resize(std::size_t(bgr.cols) * bgr.rows * 3);
    // `dst` wraps the frame's own buffer; size and type match, so `copyTo` fills it without
    // allocating another.
    cv::Mat dst(bgr.rows, bgr.cols, CV_8UC3, frame.pixels.data());
    bgr.copyTo(dst);
    return frame;
}

}  // namespace engine::ar
