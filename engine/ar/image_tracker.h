#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/camera_source.h"
#include "engine/ar/target_database.h"
#include "engine/core/mat4.h"
#include "engine/core/math.h"

namespace engine::ar {

/// How targets are followed. Normal follows one target while it is well in view; extended keeps following it on
/// fewer features (partly out of the frame, far away); multi follows several targets at once.
enum class TrackingMode : std::uint8_t { Normal = 1, Extended = 2, Multi = 4 };

/// A pinhole camera in pixels; a zero focal length means "guess from the frame size" (about 53 degrees across).
struct CameraIntrinsics {
    float fx = 0, fy = 0, cx = 0, cy = 0;
};

/// One followed target in a frame.
struct TrackedTarget {
    std::string name;
    /// Position of the target in the tracker's loaded list, in loading order.
    int id = -1;
    /// Corners of the target picture in frame pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<Vec2, 4> corners{};
    /// Target space to camera space. Target space: origin at the picture's centre, +x right and +y up along the
    /// picture, the picture one unit wide, +z out of its back (away from a camera that faces it). Camera space: +x
    /// right, +y up, +z forward (into the scene).
    Mat4 pose;
};

/// The tracker's result for one frame.
struct TrackingState {
    double timestamp = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<TrackedTarget> targets;
};

/// Recognises the pictures of its databases in camera frames and follows them.
///
/// A frame with nothing followed is searched among every loaded target (features, matching, a RANSAC homography with
/// inlier and shape checks); a found target is then followed from frame to frame by optical flow, and searched for
/// again when the flow loses it. Not thread-safe; one tracker per camera.
class ImageTracker {
public:
    ImageTracker();
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    /// Makes every target of `database` recognisable (names already loaded are skipped, with `false`).
    bool AddDatabase(const TargetDatabase& database);
    std::size_t TargetCount() const;
    std::string TargetName(int id) const;

    void SetTrackingMode(TrackingMode mode);
    TrackingMode Mode() const;
    void SetIntrinsics(const CameraIntrinsics& intrinsics);

    /// Starts and stops producing results; a stopped tracker returns an empty state and forgets what it followed.
    void Start();
    void Stop();
    bool IsRunning() const;

    /// Processes one frame. An empty frame gives an empty state.
    TrackingState Process(const CameraFrame& frame);

    /// Forgets what is followed; the next frame is searched afresh.
    void Reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Number of worker threads OpenCV may use (1 measures a single core); 0 restores its default.
void SetVisionThreads(int threads);

}  // namespace engine::ar
