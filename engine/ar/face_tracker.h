#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/ar/camera_source.h"
#include "engine/core/math.h"

namespace engine::ar {

/// The face tracker's picture of a face: 30 landmarks in frame pixels, in this order: jaw from the left ear to the
/// right (0-8), left and right brow (9-11, 12-14), left eye (15-18: outer, top, inner, bottom), right eye (19-22:
/// inner, top, outer, bottom), nose (23-25: bridge, tip, base), mouth (26-29: left, top, right, bottom).
inline constexpr int kFaceLandmarks = 30;

/// Finds a face with a detector file (a cascade that opencv-data ships) and fits the 30 landmarks to it. A followed
/// face is moved by optical flow and then looked for again only near there, at about its size, which is cheap; the
/// whole frame is searched when it is lost. The head pose comes from the landmarks against a generic 3D face.
class FaceTracker {
public:
    FaceTracker();
    ~FaceTracker();

    /// Loads the detector; below 0 when the file is missing or not a detector.
    int Initialise(const std::string& detectorPath = DefaultDetectorPath());
    void Terminate();
    bool Initialised() const;

    /// Horizontal and vertical fields of view (degrees) of a camera with the row-major 3x3 `intrinsic` matrix and a
    /// picture of `width` x `height`; false for a matrix without positive focal lengths.
    static bool Calibrate(const std::array<float, 9>& intrinsic, int width, int height, float& fovx, float& fovy);

    /// Processes a frame; the number of landmarks found (30), or 0 when there is no face.
    int Track(const CameraFrame& frame);
    const std::array<Vec2, kFaceLandmarks>& Landmarks() const;
    /// The head's pose for a camera of the given intrinsics: 16 floats, column-major, head space (origin between the
    /// eyes, +x to the face's left as the camera sees it, +y up, +z out of the back of the head) to camera space (+x
    /// right, +y up, +z forward). Identity when no face was found.
    std::array<float, 16> HeadTransform(const std::array<float, 9>& intrinsic) const;
    /// How the tracked face is stretched against the generic one (1, 1, 1 for an average face).
    Vec3 Scale() const;

    /// The frontal-face cascade that Debian's opencv-data installs.
    static std::string DefaultDetectorPath();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ar
