/*
 * Finds one face per frame on a reduced grey picture and places a fixed landmark template in its
 * detection box. When the frame before had a face, optical flow predicts where to search first;
 * otherwise, or when that search fails, the whole picture is searched. Landmarks are kept at work
 * scale for the next frame and converted to frame pixels for callers. The head pose is solved on
 * request from those frame-pixel landmarks, and the stretch comes from the flow step.
 */
#include "engine/ar/face_tracker.h"

#include <cmath>
#include <filesystem>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

#include "engine/ar/cv_frame.h"

namespace engine::ar {
namespace {

/// The landmarks of an average face in its detection box (0..1 across and down).
constexpr float kTemplate[kFaceLandmarks][2] = {
    {0.08f, 0.38f}, {0.10f, 0.55f}, {0.15f, 0.71f}, {0.25f, 0.85f}, {0.50f, 0.95f}, {0.75f, 0.85f},
    {0.85f, 0.71f}, {0.90f, 0.55f}, {0.92f, 0.38f}, {0.20f, 0.30f}, {0.29f, 0.27f}, {0.40f, 0.29f},
    {0.60f, 0.29f}, {0.71f, 0.27f}, {0.80f, 0.30f}, {0.22f, 0.39f}, {0.30f, 0.36f}, {0.39f, 0.39f},
    {0.30f, 0.42f}, {0.61f, 0.39f}, {0.70f, 0.36f}, {0.78f, 0.39f}, {0.70f, 0.42f}, {0.50f, 0.40f},
    {0.50f, 0.58f}, {0.50f, 0.65f}, {0.36f, 0.77f}, {0.50f, 0.74f}, {0.64f, 0.77f}, {0.50f, 0.81f},
};
/// Depth of each landmark on a generic head, in face widths (nose forward, jaw and ears back).
constexpr float kDepth[kFaceLandmarks] = {-0.45f, -0.40f, -0.32f, -0.20f, -0.12f, -0.20f, -0.32f, -0.40f,
                                          -0.45f, -0.05f, -0.02f, -0.02f, -0.02f, -0.02f, -0.05f, -0.10f,
                                          -0.08f, -0.07f, -0.08f, -0.07f, -0.08f, -0.10f, -0.08f, 0.00f,
                                          0.12f,  0.05f,  -0.06f, -0.02f, -0.06f, -0.05f};
constexpr int kWorkSide = 960;

}  // namespace

// What is carried from one frame to the next: `points` and `previous` must describe the same
// picture at the same scale, since optical flow starts from both.
struct FaceTracker::Impl {
    cv::CascadeClassifier detector;
    bool initialised = false;
    bool found = false;
    std::array<Vec2, kFaceLandmarks> landmarks{};
    std::vector<cv::Point2f> points;  // work-scale landmark positions
    cv::Mat previous;
    double scale = 1;
    Vec3 stretch{1, 1, 1};

    // Searches `area`, clipped to the picture, and on success overwrites `points` with the
    // template laid over the detected box. On failure `points` is untouched. An empty `maxSize`
    // sets no upper limit.
    bool Detect(const cv::Mat& grey, const cv::Rect& area, cv::Size minSize = {40, 40}, cv::Size maxSize = {}) {
        cv::Mat roi = grey(area & cv::Rect(0, 0, grey.cols, grey.rows)), equalised;
        if (roi.empty()) return false;
        cv::equalizeHist(roi, equalised);
        std::vector<cv::Rect> faces;
        detector.detectMultiScale(equalised, faces, 1.1, 3, cv::CASCADE_FIND_BIGGEST_OBJECT, minSize, maxSize);
        if (faces.empty()) return false;
        // Detections are relative to the clipped region, so its corner is added back, not that of
        // `area`, which may lie outside the picture.
        const cv::Rect face = faces.front() + (area & cv::Rect(0, 0, grey.cols, grey.rows)).tl();
        points.resize(kFaceLandmarks);
        // A box at x 100 and 200 wide puts landmark 0 at 100 + 0.08 * 200 = 116.
        for (int i = 0; i < kFaceLandmarks; ++i)
            points[i] = {face.x + kTemplate[i][0] * face.width, face.y + kTemplate[i][1] * face.height};
        return true;
    }

    /// Keeps the landmarks in the shape of a face: the template fitted to the followed points.
    bool Fit(std::vector<cv::Point2f>& followed) {
        std::vector<cv::Point2f> model(kFaceLandmarks);
        for (int i = 0; i < kFaceLandmarks; ++i)
            model[i] = {kTemplate[i][0], kTemplate[i][1]};
        std::vector<unsigned char> inliers;
        // Rotation, one uniform scale and a shift only, so the face shape cannot shear; points
        // more than 3 work pixels off count as outliers.
        cv::Mat similarity = cv::estimateAffinePartial2D(model, followed, inliers, cv::RANSAC, 3.0);
        // At least 15 of the 30 points must agree, or the followed points are rejected.
        if (similarity.empty() || cv::countNonZero(inliers) < kFaceLandmarks / 2) return false;
        cv::Mat affine = cv::estimateAffine2D(model, followed, cv::noArray(), cv::RANSAC, 3.0);
        // The first column is the scale times a unit vector, so its length is the scale.
        const double s = std::hypot(similarity.at<double>(0, 0), similarity.at<double>(1, 0));
        if (!affine.empty() && s > 1e-6) {
            // Column lengths of the freer affine fit against the uniform scale: 220 against 200
            // gives a stretch of 1.1 across.
            const double sx = std::hypot(affine.at<double>(0, 0), affine.at<double>(1, 0)) / s;
            const double sy = std::hypot(affine.at<double>(0, 1), affine.at<double>(1, 1)) / s;
            stretch = Vec3(float(sx), float(sy), float((sx + sy) / 2));
        }
        // Replaces all followed points, outliers included, with the template moved by the
        // similarity.
        cv::transform(model, followed, similarity);
        return true;
    }
};

FaceTracker::FaceTracker() : impl_(std::make_unique<Impl>()) {}
FaceTracker::~FaceTracker() = default;

std::string FaceTracker::DefaultDetectorPath() {
    return "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml";
}

int FaceTracker::Initialise(const std::string& detectorPath) {
    // Cleared first, so a failed reload leaves the tracker not ready even if an earlier load
    // worked.
    impl_->initialised = false;
    try {
        impl_->initialised =
            std::filesystem::exists(detectorPath) && impl_->detector.load(detectorPath) && !impl_->detector.empty();
    } catch (const cv::Exception&) {
        impl_->initialised = false;
    }
    return impl_->initialised ? 0 : -1;
}

void FaceTracker::Terminate() {
    // A fresh state drops the detector too, so `Initialise` must run again before `Track` can find
    // a face.
    impl_ = std::make_unique<Impl>();
}

bool FaceTracker::Initialised() const {
    return impl_->initialised;
}

bool FaceTracker::Calibrate(const std::array<float, 9>& k, int width, int height, float& fovx, float& fovy) {
    // Written as a negated comparison so that a NaN focal length is refused as well.
    if (!(k[0] > 0) || !(k[4] > 0) || width <= 0 || height <= 0) return false;
    // A picture 640 wide with a focal length of 320 gives 2 * atan(1), which is 90 degrees.
    fovx = float(2 * std::atan(width / (2.0 * k[0])) * kRadToDeg);
    fovy = float(2 * std::atan(height / (2.0 * k[4])) * kRadToDeg);
    return true;
}

int FaceTracker::Track(const CameraFrame& frame) {
    auto& d = *impl_;
    if (!d.initialised || frame.Empty()) {
        d.found = false;
        return 0;
    }
    cv::Mat grey;
    cv::cvtColor(ToMat(frame), grey, cv::COLOR_BGR2GRAY);
    d.scale = std::min(1.0, double(kWorkSide) / std::max(frame.width, frame.height));
    if (d.scale < 1) cv::resize(grey, grey, cv::Size(), d.scale, d.scale, cv::INTER_AREA);

    bool found = false;
    // Optical flow needs two pictures of equal size, so a change of frame size goes straight to
    // the full search.
    if (d.found && !d.previous.empty() && d.previous.size() == grey.size()) {
        // Followed: optical flow moves the landmarks, and the face is looked for again close to where they went, at
        // about the size it had, which is cheap and keeps the landmarks from drifting off a face with little texture.
        std::vector<cv::Point2f> next;
        std::vector<unsigned char> status;
        std::vector<float> error;
        cv::calcOpticalFlowPyrLK(d.previous, grey, d.points, next, status, error, cv::Size(21, 21), 3);
        // At least 20 of the 30 points must have been followed; otherwise the old positions still
        // guide the search.
        if (cv::countNonZero(status) >= kFaceLandmarks * 2 / 3 && d.Fit(next)) d.points = next;
        const cv::Rect box = cv::boundingRect(d.points);
        const int m = box.width / 2;
        // The landmarks span 0.84 of the detection box, so a span of 168 means a face about 200
        // wide, searched for between 140 and 280.
        const cv::Size size(cvRound(box.width / (kTemplate[8][0] - kTemplate[0][0])), 0);
        found = d.Detect(grey, cv::Rect(box.x - m, box.y - m, box.width + 2 * m, box.height + 2 * m),
                         cv::Size(size.width * 7 / 10, size.width * 7 / 10),
                         cv::Size(size.width * 14 / 10, size.width * 14 / 10));
    }
    // `found` comes only from `Detect`, so the landmarks returned are those of a detection, not
    // the flow's own positions.
    if (!found) found = d.Detect(grey, cv::Rect(0, 0, grey.cols, grey.rows));
    d.found = found;
    // Stored only after the search, because the flow step above needs the older picture.
    grey.copyTo(d.previous);
    if (!found) return 0;
    for (int i = 0; i < kFaceLandmarks; ++i)
        d.landmarks[i] = Vec2(float(d.points[i].x / d.scale), float(d.points[i].y / d.scale));
    return kFaceLandmarks;
}

const std::array<Vec2, kFaceLandmarks>& FaceTracker::Landmarks() const {
    return impl_->landmarks;
}

std::array<float, 16> FaceTracker::HeadTransform(const std::array<float, 9>& k) const {
    std::array<float, 16> out{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (!impl_->found || !(k[0] > 0) || !(k[4] > 0)) return out;
    // The generic head, one unit across, origin between the eyes, in OpenCV's axes (+y down, +z away from the camera).
    std::vector<cv::Point3f> model(kFaceLandmarks);
    std::vector<cv::Point2f> image(kFaceLandmarks);
    for (int i = 0; i < kFaceLandmarks; ++i) {
        // Landmark 23 lands on the origin. Depth is negated because +z points away from the
        // camera: the nose tip, at 0.12, gets z -0.12.
        model[i] = {kTemplate[i][0] - 0.5f, kTemplate[i][1] - 0.40f, -kDepth[i]};
        image[i] = {impl_->landmarks[i].x, impl_->landmarks[i].y};
    }
    const cv::Matx33d camera(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]);
    // Started facing the camera at the distance the face's width tells, the fit cannot fall into the mirror-image
    // pose behind the camera.
    const double widthPixels = cv::norm(image[8] - image[0]) / (kTemplate[8][0] - kTemplate[0][0]);
    // Distance in face widths: a focal length of 1000 and a face 200 pixels wide give 5. The lower
    // bound of 1 avoids a division by zero.
    const double z = k[0] / std::max(widthPixels, 1.0);
    const cv::Point2f middle = (image[17] + image[19]) * 0.5f;
    cv::Mat rvec = cv::Mat::zeros(3, 1, CV_64F);
    // The midpoint between the inner eye corners, taken back through the camera matrix to that
    // distance, is the starting position.
    cv::Mat tvec = (cv::Mat_<double>(3, 1) << (middle.x - k[2]) / k[0] * z, (middle.y - k[5]) / k[4] * z, z);
    // The `true` makes the solver start from `rvec` and `tvec`; if it fails, the identity is
    // returned.
    if (!cv::solvePnP(model, image, camera, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE)) return out;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // Flips y from down to up. Applied on both sides of the rotation, it leaves a proper rotation;
    // the translation needs it once.
    const double s[3] = {1, -1, 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out[col * 4 + row] = float(s[row] * r(row, col) * s[col]);
        out[12 + row] = float(s[row] * tvec.at<double>(row));
    }
    return out;
}

Vec3 FaceTracker::Scale() const {
    return impl_->found ? impl_->stretch : Vec3(1, 1, 1);
}

}  // namespace engine::ar
