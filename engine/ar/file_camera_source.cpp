/*
 * Turns still pictures, video files and V4L2 cameras into `CameraFrame`s through OpenCV, stamping
 * each frame a source gives with the clock's time at the moment of reading. A source has to be
 * started first: `Start` opens or decodes its input and ends in `Grant` with a frame size or
 * `Deny` with a reason, and `Read` gives nothing while `running_` is false. OpenCV exceptions
 * thrown while opening a file or device become ordinary failures.
 */
#include "engine/ar/file_camera_source.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "engine/ar/cv_frame.h"
#include "engine/core/clock.h"

namespace engine::ar {

bool ReadPicture(const std::string& path, CameraFrame& frame, std::string& error) {
    cv::Mat image;
    try {
        image = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        // An exception is reduced to an empty image, so both kinds of failure meet in the one
        // check below.
        image.release();
    }
    if (image.empty()) {
        error = "cannot read picture " + path;
        return false;
    }
    frame = FromMat(image);
    return true;
}

bool WritePicture(const std::string& path, const CameraFrame& frame, std::string& error, int jpegQuality) {
    if (frame.Empty()) {
        error = "empty frame for " + path;
        return false;
    }
    try {
        if (cv::imwrite(path, ToMat(frame), {cv::IMWRITE_JPEG_QUALITY, jpegQuality})) return true;
    } catch (const cv::Exception&) {
    }
    error = "cannot write picture " + path;
    return false;
}

PictureCameraSource::PictureCameraSource(const IClock& clock, std::vector<std::string> paths, bool repeatSingle)
    : clock_(clock), paths_(std::move(paths)), repeatSingle_(repeatSingle) {}

bool PictureCameraSource::Start() {
    running_ = false;
    error_.clear();
    if (paths_.empty()) return Deny("no picture given");
    // Decoded pictures are kept, so a restart does not read the files again.
    if (frames_.empty()) {
        for (const auto& path : paths_) {
            CameraFrame frame;
            std::string error;
            if (!ReadPicture(path, frame, error)) {
                // A half-filled list must not survive: the next `Start` would find it non-empty
                // and skip the reading.
                frames_.clear();
                return Deny(error);
            }
            frames_.push_back(std::move(frame));
        }
    }
    next_ = 0;
    return Grant(frames_.front().width, frames_.front().height);
}

bool PictureCameraSource::Read(CameraFrame& frame) {
    if (!running_) return false;
    // With one repeated picture `next_` goes 0, 1, back to 0. With three pictures the fourth
    // `Read` returns false.
    if (next_ >= frames_.size()) {
        if (!(repeatSingle_ && frames_.size() == 1)) return false;
        next_ = 0;
    }
    frame = frames_[next_++];
    frame.timestamp = clock_.Seconds();
    // Pictures in a list may differ in size, so the reported size follows the one just given.
    width_ = frame.width;
    height_ = frame.height;
    return true;
}

struct VideoCameraSource::Impl {
    cv::VideoCapture capture;
    cv::Mat image;
};

VideoCameraSource::VideoCameraSource(const IClock& clock, std::string path) : clock_(clock), path_(std::move(path)) {}

// Defined here because `unique_ptr` needs the complete `Impl` to delete it.
VideoCameraSource::~VideoCameraSource() = default;

bool VideoCameraSource::Start() {
    Stop();
    error_.clear();
    impl_ = std::make_unique<Impl>();
    bool opened = false;
    try {
        // Files go to the decoders directly: probing every back end would also poll USB cameras.
        opened = impl_->capture.open(path_, cv::CAP_FFMPEG) || impl_->capture.open(path_, cv::CAP_OPENCV_MJPEG);
    } catch (const cv::Exception&) {
        opened = false;
    }
    // Opening alone does not prove that the file decodes, so one frame is read and left in `image`
    // for the first `Read`.
    if (!opened || !impl_->capture.read(impl_->image) || impl_->image.empty()) {
        impl_.reset();
        return Deny("cannot read video " + path_);
    }
    return Grant(impl_->image.cols, impl_->image.rows);
}

void VideoCameraSource::Stop() {
    running_ = false;
    impl_.reset();
}

bool VideoCameraSource::Read(CameraFrame& frame) {
    if (!running_ || !impl_) return false;
    // The first frame was decoded by Start to prove the file readable; hand it out before decoding more.
    if (impl_->image.empty() && (!impl_->capture.read(impl_->image) || impl_->image.empty())) {
        running_ = false;
        return false;
    }
    frame = FromMat(impl_->image);
    frame.timestamp = clock_.Seconds();
    // An empty `image` is what tells the next `Read` to decode; left filled, the same frame would
    // be given forever.
    impl_->image.release();
    return true;
}

struct WebcamCameraSource::Impl {
    cv::VideoCapture capture;
    cv::Mat image;
};

WebcamCameraSource::WebcamCameraSource(const IClock& clock, int device, int width, int height, int fps)
    : clock_(clock), device_(device), requestedWidth_(width), requestedHeight_(height), requestedFps_(fps) {}

WebcamCameraSource::~WebcamCameraSource() = default;

bool WebcamCameraSource::Start() {
    Stop();
    error_.clear();
    impl_ = std::make_unique<Impl>();
    bool opened = false;
    try {
        opened = device_ >= 0 && impl_->capture.open(device_, cv::CAP_V4L2);
        if (opened) {
            // These are only requests, and the driver may settle on another size, so `Grant` gets
            // the values read back from the device.
            impl_->capture.set(cv::CAP_PROP_FRAME_WIDTH, requestedWidth_);
            impl_->capture.set(cv::CAP_PROP_FRAME_HEIGHT, requestedHeight_);
            impl_->capture.set(cv::CAP_PROP_FPS, requestedFps_);
        }
    } catch (const cv::Exception&) {
        opened = false;
    }
    if (!opened) {
        impl_.reset();
        return Deny("camera " + std::to_string(device_) + " denied: it cannot be opened");
    }
    return Grant(int(impl_->capture.get(cv::CAP_PROP_FRAME_WIDTH)), int(impl_->capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
}

void WebcamCameraSource::Stop() {
    running_ = false;
    if (impl_) impl_->capture.release();
    impl_.reset();
}

bool WebcamCameraSource::Read(CameraFrame& frame) {
    if (!running_ || !impl_) return false;
    if (!impl_->capture.read(impl_->image) || impl_->image.empty()) {
        // Unlike the end of a video, a missed frame leaves `running_` set, so the next `Read`
        // tries the camera again.
        error_ = "camera " + std::to_string(device_) + " gave no frame";
        return false;
    }
    frame = FromMat(impl_->image);
    frame.timestamp = clock_.Seconds();
    width_ = frame.width;
    height_ = frame.height;
    return true;
}

}  // namespace engine::ar
