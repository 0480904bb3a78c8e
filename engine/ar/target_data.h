#pragma once

// Private to engine/ar's sources: what a target database holds, in OpenCV's types.

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "engine/ar/target_database.h"

namespace engine::ar {

struct TargetFeatures {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<cv::KeyPoint> keypoints;
    /// One 32-byte ORB descriptor per key point (CV_8U, rows = key points).
    cv::Mat descriptors;
};

struct TargetDatabase::Data {
    std::vector<TargetFeatures> targets;
};

/// The reference size of a target picture's longest side, in pixels, at which its features are computed.
inline constexpr int kTargetReferenceSide = 480;

/// Features of a grey picture: ORB key points spread over the picture, with descriptors.
void ComputeFeatures(const cv::Mat& grey, int maxFeatures, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors);

}  // namespace engine::ar
