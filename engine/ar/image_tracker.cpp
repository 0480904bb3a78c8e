/*
 * Finds known flat pictures in camera frames and reports their corners and 3D poses. `Process`
 * shrinks each frame to a grey work picture, lets `Follow` carry existing tracks over by optical
 * flow, and calls `Detect` when none is left or, in multi mode, at intervals while there is room
 * for more. Both fit a homography from target pixels to work pixels, which is then scaled back to
 * the frame for `Pose`. The link between frames is the stored pyramid and the tracks' points,
 * which must always describe the same picture.
 */
#include "engine/ar/image_tracker.h"

#include <algorithm>
#include <map>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "engine/ar/cv_frame.h"
#include "engine/ar/target_data.h"

namespace engine::ar {
namespace {

/// Frames are searched and followed at most this wide; corners and poses are given in the frame's own pixels.
constexpr int kWorkSide = 1280;
constexpr int kFrameFeatures = 1000;
constexpr float kRatio = 0.8f;
constexpr int kMinVotes = 12;
constexpr int kMinDetectInliers = 15;
constexpr int kCandidates = 3;
constexpr int kSeedPoints = 160;
constexpr int kMultiTargets = 4;
constexpr int kMultiSearchEvery = 4;

// `targetPoints[i]` and `framePoints[i]` are one point seen on the picture and in the frame, so
// both lists must be filtered together. `seeded` is the count at the last seeding, against which
// losses are measured.
struct Track {
    int target = -1;
    cv::Matx33d homography;  // target picture pixels -> work-scale frame pixels
    std::vector<cv::Point2f> targetPoints;
    std::vector<cv::Point2f> framePoints;
    std::size_t seeded = 0;
};

std::array<cv::Point2f, 4> TargetCorners(const TargetFeatures& t) {
    const float w = float(t.width), h = float(t.height);
    return {cv::Point2f{0, 0}, {w, 0}, {w, h}, {0, h}};
}

std::array<cv::Point2f, 4> Project(const cv::Matx33d& h, const std::array<cv::Point2f, 4>& points) {
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * cv::Vec3d(points[i].x, points[i].y, 1.0);
        // A third coordinate near zero puts the corner on the horizon; a point far off the screen
        // stands in for the division by zero.
        out[i] =
            std::abs(p[2]) < 1e-12 ? cv::Point2f(-1e9f, -1e9f) : cv::Point2f(float(p[0] / p[2]), float(p[1] / p[2]));
    }
    return out;
}

/// A homography is believable when the picture's outline stays a convex, unmirrored quadrilateral of sensible size
/// and proportions; anything else is a chance alignment of features.
bool PlausibleOutline(const std::array<cv::Point2f, 4>& q, const cv::Size& frame, double minAreaFraction) {
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        // With y pointing down, corners (0,0), (100,0), (100,50) give 100 * 50 = 5000, a right
        // turn. The mirrored (100,0), (0,0), (0,50) give -5000 and are refused.
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        if (!std::isfinite(cross) || cross <= 0) return false;  // top-left, top-right, ... turn clockwise on screen
        sign += cross;
    }
    std::vector<cv::Point2f> poly(q.begin(), q.end());
    const double area = cv::contourArea(poly);
    const double frameArea = double(frame.width) * frame.height;
    // The upper limit leaves room for a card so close that its corners lie outside the frame. For
    // a 1280x720 picture a fraction of 0.004 asks for at least 3687 pixels, about 61 by 61.
    if (area < minAreaFraction * frameArea || area > 16 * frameArea) return false;
    auto len = [&](int i) { return cv::norm(q[i] - q[(i + 1) % 4]); };
    const double top = len(0), right = len(1), bottom = len(2), left = len(3);
    // Besides refusing slivers, this keeps the divisions below away from zero.
    if (std::min({top, right, bottom, left}) < 8) return false;
    // Perspective shortens the far side, but only so much: opposite sides of 100 and 20 pass, 100
    // and 19 do not.
    if (std::max(top, bottom) / std::min(top, bottom) > 5 || std::max(left, right) / std::min(left, right) > 5)
        return false;
    return sign > 0;
}

}  // namespace

// A target's position in `targets` serves as its public id, as `Track::target` and as the
// matcher's image index, so entries may be appended but not reordered or removed while tracks
// exist. `grey`, `work`, `keypoints` and `descriptors` are buffers reused from frame to frame.
struct ImageTracker::Impl {
    std::vector<TargetFeatures> targets;
    cv::Ptr<cv::DescriptorMatcher> matcher;
    bool matcherDirty = true;
    TrackingMode mode = TrackingMode::Normal;
    CameraIntrinsics intrinsics;
    bool running = false;
    std::vector<Track> tracks;
    cv::Mat previousWork;
    std::vector<cv::Mat> previousPyramid;
    long frameIndex = 0;

    cv::Mat grey, work;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;

    void Train() {
        // Approximate nearest neighbours keep a search over every loaded card cheap; a handful of targets is searched
        // exhaustively.
        if (targets.size() > 4) {
            // A new matcher is made on each training; adding to the old one would enter the
            // earlier targets twice.
            matcher = cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(12, 20, 0),
                                                         cv::makePtr<cv::flann::SearchParams>(64));
        } else {
            matcher = cv::BFMatcher::create(cv::NORM_HAMMING);
        }
        // One descriptor matrix per target, in the order of `targets`, so that a match's `imgIdx`
        // is the target's index.
        std::vector<cv::Mat> all;
        for (const auto& t : targets)
            all.push_back(t.descriptors);
        matcher->add(all);
        matcher->train();
        matcherDirty = false;
    }

    bool IsTracked(int target) const {
        return std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.target == target; });
    }

    /// Chooses points good for optical flow inside the target's outline and ties each to its place on the picture.
    void Seed(Track& track, const cv::Mat& image) {
        const auto outline = Project(track.homography, TargetCorners(targets[track.target]));
        cv::Mat mask = cv::Mat::zeros(image.size(), CV_8U);
        std::vector<cv::Point> poly;
        for (const auto& p : outline)
            poly.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillConvexPoly(mask, poly, cv::Scalar(255));
        std::vector<cv::Point2f> points;
        // At most 160 corners, at least 6 pixels apart, so that they spread over the card instead
        // of crowding on one detail.
        cv::goodFeaturesToTrack(image, points, kSeedPoints, 0.01, 6, mask, 5);
        cv::Matx33d inverse = track.homography.inv();
        std::vector<cv::Point2f> onTarget;
        // The homography leads from target to frame, so its inverse brings frame points back to
        // the picture. The call does not accept an empty list.
        if (!points.empty()) cv::perspectiveTransform(points, onTarget, cv::Mat(inverse));
        track.framePoints = std::move(points);
        track.targetPoints = std::move(onTarget);
        track.seeded = track.framePoints.size();
    }

    // Matches the frame's features against all targets, ranks the targets by votes and checks the
    // best few geometrically. Adds up to `maxNew` tracks, whose points lie in `image`, and returns
    // whether there was at least one.
    bool Detect(const cv::Mat& image, int maxNew) {
        if (targets.empty() || maxNew <= 0) return false;
        if (matcherDirty) Train();
        ComputeFeatures(image, kFrameFeatures, keypoints, descriptors);
        // A keypoint yields at most one match, so fewer keypoints than the required inliers cannot
        // succeed.
        if (keypoints.size() < std::size_t(kMinDetectInliers) || descriptors.empty()) return false;
        std::vector<std::vector<cv::DMatch>> knn;
        matcher->knnMatch(descriptors, knn, 2);
        std::map<int, std::vector<cv::DMatch>> votes;
        for (const auto& m : knn) {
            // The approximate search may find fewer than two neighbours: none is skipped, and a
            // single one passes without the ratio test.
            if (m.empty()) continue;
            // A feature that fits two places about equally well says little. Distances 40 and 48
            // fail, since 40 is above 0.8 * 48 = 38.4, while 30 and 48 pass.
            if (m.size() >= 2 && m[0].distance > kRatio * m[1].distance) continue;
            if (m[0].distance > 64) continue;
            votes[m[0].imgIdx].push_back(m[0]);
        }
        std::vector<std::pair<int, int>> ranked;  // (votes, target)
        for (const auto& [target, matches] : votes) {
            // Skipping followed targets keeps each target to one track.
            if (int(matches.size()) >= kMinVotes && !IsTracked(target))
                ranked.emplace_back(int(matches.size()), target);
        }
        // Sorting through reverse iterators puts the most votes first.
        std::sort(ranked.rbegin(), ranked.rend());
        bool found = false;
        int added = 0;
        for (int c = 0; c < int(ranked.size()) && c < kCandidates && added < maxNew; ++c) {
            const int target = ranked[c].second;
            const auto& matches = votes[target];
            std::vector<cv::Point2f> from, to;
            for (const auto& m : matches) {
                // `trainIdx` counts within the matched target and `queryIdx` within the frame,
                // which gives the homography its direction from target to frame.
                from.push_back(targets[target].keypoints[m.trainIdx].pt);
                to.push_back(keypoints[m.queryIdx].pt);
            }
            std::vector<unsigned char> inliers;
            cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 4.0, inliers, 2000, 0.995);
            if (h.empty()) continue;
            const int count = cv::countNonZero(inliers);
            // Both a floor and a share are asked for: 60 matches need 15 inliers, since a fifth is
            // only 12, and 100 matches need 20.
            if (count < kMinDetectInliers || count < int(0.2 * matches.size())) continue;
            Track track;
            track.target = target;
            track.homography = cv::Matx33d(h);
            // The area limit is stricter here than in `Follow`, so a target near the limit does
            // not flicker between found and lost.
            if (!PlausibleOutline(Project(track.homography, TargetCorners(targets[target])), image.size(), 0.004))
                continue;
            Seed(track, image);
            // Optical flow lives on corners, so a view offering too few of them is not worth a
            // track.
            if (track.seeded < 8) continue;
            tracks.push_back(std::move(track));
            found = true;
            ++added;
        }
        return found;
    }

    /// Follows each track by optical flow from the previous frame; a track whose points no longer agree on one
    /// homography is dropped so that the target is searched for again.
    /// Returns whether `previousPyramid` now holds the pyramid of `image`.
    bool Follow(const cv::Mat& image) {
        // Flow needs a previous picture of the same size. Without one the tracks are dropped, and
        // `Process` searches this same frame.
        if (tracks.empty() || previousPyramid.empty() || previousWork.size() != image.size()) {
            tracks.clear();
            return false;
        }
        std::vector<cv::Mat> pyramid;
        // The window must match the flow call below and the pyramid built in `Process`, because
        // the levels are padded for it.
        cv::buildOpticalFlowPyramid(image, pyramid, cv::Size(21, 21), 3);
        const bool extended = mode == TrackingMode::Extended;
        const int minPoints = extended ? 8 : 12;
        std::vector<Track> kept;
        for (auto& track : tracks) {
            if (track.framePoints.size() < std::size_t(minPoints)) continue;
            std::vector<cv::Point2f> next;
            std::vector<unsigned char> status;
            std::vector<float> err;
            cv::calcOpticalFlowPyrLK(previousPyramid, pyramid, track.framePoints, next, status, err, cv::Size(21, 21),
                                     3, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03));
            std::vector<cv::Point2f> from, to;
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (!status[i]) continue;
                from.push_back(track.targetPoints[i]);
                to.push_back(next[i]);
            }
            if (from.size() < std::size_t(minPoints)) continue;
            std::vector<unsigned char> inliers;
            // Fitted from the picture's own points to the current frame, not multiplied onto the
            // last homography, so fitting errors do not pile up from frame to frame.
            cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, inliers, 500, 0.99);
            if (h.empty()) continue;
            // Keeping only the inliers drops points that slid onto a covering hand or another
            // object.
            std::vector<cv::Point2f> keptTarget, keptFrame;
            for (std::size_t i = 0; i < inliers.size(); ++i) {
                if (!inliers[i]) continue;
                keptTarget.push_back(from[i]);
                keptFrame.push_back(to[i]);
            }
            if (keptFrame.size() < std::size_t(minPoints)) continue;
            // Of 160 seeded points at least 48 must survive. Extended mode skips this and is
            // content with its 8 points.
            if (!extended && keptFrame.size() < track.seeded * 3 / 10) continue;
            track.homography = cv::Matx33d(h);
            if (!PlausibleOutline(Project(track.homography, TargetCorners(targets[track.target])), image.size(),
                                  extended ? 0.001 : 0.003))
                continue;
            track.targetPoints = std::move(keptTarget);
            // Seeding anew also resets `seeded`: from 160 points, 79 left trigger it, and later
            // losses are measured against the new count.
            track.framePoints = std::move(keptFrame);
            // Points lost to covering, blur or the frame's edge are replaced from the current picture.
            if (track.framePoints.size() < track.seeded / 2) Seed(track, image);
            kept.push_back(std::move(track));
        }
        tracks = std::move(kept);
        previousPyramid = std::move(pyramid);
        return true;
    }

    Mat4 Pose(const TargetFeatures& t, const std::array<cv::Point2f, 4>& corners, const cv::Size& frame) const {
        // Without a focal length a 1280x720 frame gets fx = fy = 1280 and the centre (640, 360).
        // The centre given in `intrinsics` counts only when `fx` is set.
        const double fx = intrinsics.fx > 0 ? intrinsics.fx : std::max(frame.width, frame.height);
        const double fy = intrinsics.fy > 0 ? intrinsics.fy : fx;
        const double cx = intrinsics.fx > 0 ? intrinsics.cx : frame.width / 2.0;
        const double cy = intrinsics.fx > 0 ? intrinsics.cy : frame.height / 2.0;
        const cv::Matx33d k(fx, 0, cx, 0, fy, cy, 0, 0, 1);
        // Half the height of a picture one unit wide: 600x400 pixels give 0.333. The object points
        // follow the corner order of `TargetCorners`, still with y down.
        const double a = 0.5 * t.height / t.width;
        const std::vector<cv::Point3f> object{
            {-0.5f, float(-a), 0}, {0.5f, float(-a), 0}, {0.5f, float(a), 0}, {-0.5f, float(a), 0}};
        const std::vector<cv::Point2f> image(corners.begin(), corners.end());
        cv::Mat rvec, tvec;
        Mat4 pose;
        // This solver is made for flat objects. On failure the default-built `Mat4` is returned.
        if (!cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) return pose;
        cv::Matx33d r;
        cv::Rodrigues(rvec, r);
        // OpenCV's camera looks down +z with +y down; ours has +y up. Flipping y on both sides keeps a rotation.
        const double s[3] = {1, -1, 1};
        for (int i = 0; i < 3; ++i) {
            // Entries with exactly one index on the y axis change sign, and r(1,1) keeps its own.
            // A target 0.2 below the optical axis ends up at y = -0.2.
            for (int j = 0; j < 3; ++j)
                pose(i, j) = float(s[i] * r(i, j) * s[j]);
            pose(i, 3) = float(s[i] * tvec.at<double>(i));
        }
        return pose;
    }
};

ImageTracker::ImageTracker() : impl_(std::make_unique<Impl>()) {}
ImageTracker::~ImageTracker() = default;

bool ImageTracker::AddDatabase(const TargetDatabase& database) {
    bool all = true;
    for (const auto& t : database.Internal().targets) {
        const bool present = std::any_of(impl_->targets.begin(), impl_->targets.end(),
                                         [&](const TargetFeatures& o) { return o.name == t.name; });
        if (present) {
            all = false;
            continue;
        }
        // Appending leaves the ids of targets loaded earlier unchanged.
        impl_->targets.push_back(t);
        impl_->matcherDirty = true;
    }
    // The search index is built here, while the scene loads, so that the first frame showing a card is not slowed.
    if (impl_->matcherDirty && !impl_->targets.empty()) impl_->Train();
    return all;
}

std::size_t ImageTracker::TargetCount() const {
    return impl_->targets.size();
}

std::string ImageTracker::TargetName(int id) const {
    return id >= 0 && id < int(impl_->targets.size()) ? impl_->targets[id].name : std::string();
}

// Takes effect with the next frame. Leaving multi mode does not drop the extra tracks; they are
// followed until lost.
void ImageTracker::SetTrackingMode(TrackingMode mode) {
    impl_->mode = mode;
}
TrackingMode ImageTracker::Mode() const {
    return impl_->mode;
}
void ImageTracker::SetIntrinsics(const CameraIntrinsics& intrinsics) {
    impl_->intrinsics = intrinsics;
}

void ImageTracker::Start() {
    impl_->running = true;
}
void ImageTracker::Stop() {
    impl_->running = false;
    Reset();
}
bool ImageTracker::IsRunning() const {
    return impl_->running;
}

void ImageTracker::Reset() {
    impl_->tracks.clear();
    impl_->previousWork.release();
    impl_->previousPyramid.clear();
}

TrackingState ImageTracker::Process(const CameraFrame& frame) {
    TrackingState state;
    state.timestamp = frame.timestamp;
    // An empty frame returns before the tracks are touched, so following resumes with the next
    // picture.
    if (!impl_->running || frame.Empty()) return state;
    state.frameWidth = frame.width;
    state.frameHeight = frame.height;
    auto& d = *impl_;
    cv::cvtColor(ToMat(frame), d.grey, cv::COLOR_BGR2GRAY);
    // A 1920x1080 frame is scaled by 2/3 to 1280x720; smaller frames are never enlarged.
    const double scale = std::min(1.0, double(kWorkSide) / std::max(frame.width, frame.height));
    if (scale < 1.0) {
        cv::resize(d.grey, d.work, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        // A real copy is needed: `work` becomes `previousWork` below, and a shared buffer would be
        // overwritten by the next grey conversion.
        d.grey.copyTo(d.work);
    }

    // Following comes first, so a target lost in this frame can be found again in the same call.
    bool pyramidCurrent = d.Follow(d.work);
    const bool multi = d.mode == TrackingMode::Multi;
    if (d.tracks.empty()) {
        d.Detect(d.work, multi ? kMultiTargets : 1);
    } else if (multi && int(d.tracks.size()) < kMultiTargets && d.frameIndex % kMultiSearchEvery == 0) {
        d.Detect(d.work, kMultiTargets - int(d.tracks.size()));
    }
    if (d.tracks.empty()) {
        d.previousPyramid.clear();
    } else if (!pyramidCurrent) {
        // Tracks found without a successful `Follow` have points in this picture but no pyramid of
        // it yet; the next frame's flow starts from this one.
        d.previousPyramid.clear();
        cv::buildOpticalFlowPyramid(d.work, d.previousPyramid, cv::Size(21, 21), 3);
    }
    // The pyramid refers to its image's pixels, so the work picture is kept alive with it.
    std::swap(d.previousWork, d.work);
    ++d.frameIndex;

    for (const auto& track : d.tracks) {
        const auto& t = d.targets[track.target];
        auto corners = Project(track.homography, TargetCorners(t));
        // At a scale of 2/3 a work corner at x = 640 returns to x = 960. `Pose` needs these
        // full-size pixels because the intrinsics are given in them.
        for (auto& c : corners)
            c *= float(1.0 / scale);
        TrackedTarget out;
        out.name = t.name;
        out.id = track.target;
        for (int i = 0; i < 4; ++i)
            out.corners[i] = Vec2(corners[i].x, corners[i].y);
        out.pose = d.Pose(t, corners, cv::Size(frame.width, frame.height));
        state.targets.push_back(std::move(out));
    }
    return state;
}

void SetVisionThreads(int threads) {
    // OpenCV takes 0 as "no threading" and a negative number as its default, hence the -1.
    cv::setNumThreads(threads <= 0 ? -1 : threads);
}

}  // namespace engine::ar
