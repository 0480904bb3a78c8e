/*
 * Stores pictures in album folders, lists them, records frames to an MJPEG video, and draws a mask
 * picture over a face. `Gallery` checks names before touching the disk and moves finished pictures
 * into place by renaming. `ScreenRecorder` runs from `StartRecording` through `AddFrame` to
 * `StopRecording`; the video file is opened only by the first frame, which fixes its size, and a
 * failure to open it is remembered and reported at the stop.
 */
#include "engine/ar/media_capture.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <system_error>

#include "engine/ar/cv_frame.h"

namespace engine::ar {
namespace {

bool IsMedia(const std::filesystem::path& path, bool& video) {
    std::string extension = path.extension().string();
    // The extension is lowered so that ".PNG" counts too. The lambda takes an `unsigned char`
    // because `tolower` is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    video = extension == ".avi";
    return video || extension == ".png";
}

}  // namespace

bool Gallery::IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    // The length 3 is spelled out because the set ends in a zero character, which would otherwise
    // be taken as the end of the string.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool Gallery::ReservePath(const std::string& album, const std::string& fileName, std::filesystem::path& path,
                          std::string& error) {
    if (!IsPlainName(album) || !IsPlainName(fileName)) {
        error = "gallery: \"" + album + "/" + fileName + "\" is not a plain album and file name";
        return false;
    }
    const std::filesystem::path folder = root_ / album;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "gallery: cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const std::filesystem::path name(fileName);
    path = folder / name;
    // If "photo.png" exists, "photo (1).png" is tried next, then "photo (2).png", up to 9999.
    for (int n = 1; std::filesystem::exists(path, ec); ++n) {
        if (n > 9999) {
            error = "gallery: the album " + album + " has no free name for " + fileName;
            return false;
        }
        path = folder / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
    }
    return true;
}

bool Gallery::SavePicture(const std::string& album, const std::string& fileName, const CameraFrame& picture,
                          std::filesystem::path& path, std::string& error) {
    if (picture.Empty()) {
        error = "gallery: nothing to save (an empty picture)";
        return false;
    }
    if (!ReservePath(album, fileName, path, error)) return false;
    // Written under a temporary name and renamed, so a failed write leaves no half picture in the album.
    const std::filesystem::path temporary = path.string() + ".tmp.png";
    bool written = false;
    try {
        // `imwrite` picks its encoder by the extension, so the temporary name has to end in ".png"
        // as well.
        written = cv::imwrite(temporary.string(), ToMat(picture));
    } catch (const cv::Exception&) {
        written = false;
    }
    std::error_code ec;
    // Both names lie in the same folder, so the rename moves no picture data.
    if (written) std::filesystem::rename(temporary, path, ec);
    if (!written || ec) {
        std::filesystem::remove(temporary, ec);
        error = "gallery: cannot write " + path.string();
        return false;
    }
    return true;
}

std::vector<Gallery::Item> Gallery::List(const std::string& album) const {
    std::vector<Item> items;
    if (!IsPlainName(album)) return items;
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, Item>> found;
    // With an error code a missing album gives an empty range instead of an exception, and so an
    // empty list.
    for (const auto& entry : std::filesystem::directory_iterator(root_ / album, ec)) {
        Item item;
        if (!entry.is_regular_file(ec) || !IsMedia(entry.path(), item.video)) continue;
        const std::string name = entry.path().filename().string();
        // Leaves out pictures that `SavePicture` is still writing.
        if (name.find(".tmp.") != std::string::npos) continue;
        item.name = name;
        item.path = entry.path();
        found.emplace_back(entry.last_write_time(ec), std::move(item));
    }
    // Oldest first; the name decides between equal times, so the order does not depend on how the
    // folder is walked.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    for (auto& [time, item] : found)
        items.push_back(std::move(item));
    return items;
}

struct ScreenRecorder::Impl {
    cv::VideoWriter writer;
    std::filesystem::path path;
    double fps = 30;
    cv::Size size;
    bool recording = false;
    bool failed = false;
    int frames = 0;
    cv::Mat scaled;
};

ScreenRecorder::ScreenRecorder() : impl_(std::make_unique<Impl>()) {}
ScreenRecorder::~ScreenRecorder() {
    if (impl_->writer.isOpened()) impl_->writer.release();
}

bool ScreenRecorder::StartRecording(const std::filesystem::path& path, double fps, std::string& error) {
    if (impl_->recording) {
        error = "a recording is already running";
        return false;
    }
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(fps > 0 && fps <= 240)) {
        error = "a recording needs a rate of 1 to 240 frames per second";
        return false;
    }
    *impl_ = Impl{};
    // The fresh `Impl` above has cleared the frame count, size and failure of the previous
    // recording.
    impl_->path = path;
    impl_->fps = fps;
    impl_->recording = true;
    return true;
}

bool ScreenRecorder::IsRecording() const {
    return impl_->recording;
}

bool ScreenRecorder::AddFrame(const CameraFrame& frame) {
    auto& d = *impl_;
    if (!d.recording || d.failed || frame.Empty()) return false;
    const cv::Mat image = ToMat(frame);
    if (!d.writer.isOpened()) {
        d.size = image.size();
        try {
            d.writer.open(d.path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), d.fps, d.size);
        } catch (const cv::Exception&) {
        }
        if (!d.writer.isOpened()) {
            // Remembered so that later frames do not try to open the file again and
            // `StopRecording` can report it.
            d.failed = true;
            return false;
        }
    }
    // A video has one frame size, so later frames are scaled to that of the first.
    if (image.size() != d.size) {
        cv::resize(image, d.scaled, d.size, 0, 0, cv::INTER_AREA);
        d.writer.write(d.scaled);
    } else {
        d.writer.write(image);
    }
    ++d.frames;
    return true;
}

bool ScreenRecorder::StopRecording(std::filesystem::path& path, int& frames, std::string& error) {
    auto& d = *impl_;
    // Filled in before the checks, so the caller has both values on failure too.
    path = d.path;
    frames = d.frames;
    if (!d.recording) {
        error = "no recording is running";
        return false;
    }
    d.recording = false;
    // Releasing the writer completes the file, so it comes before the file is removed or handed
    // over.
    if (d.writer.isOpened()) d.writer.release();
    std::error_code ec;
    if (d.failed || d.frames == 0) {
        std::filesystem::remove(d.path, ec);
        error = d.failed ? "cannot write video " + d.path.string() : "nothing was recorded";
        return false;
    }
    return true;
}

bool ReadVideoFirstFrame(const std::string& path, CameraFrame& frame, std::string& error) {
    cv::VideoCapture capture;
    cv::Mat image;
    try {
        // Files go to the decoders directly: probing every back end would also poll USB cameras.
        if (capture.open(path, cv::CAP_FFMPEG) || capture.open(path, cv::CAP_OPENCV_MJPEG)) capture.read(image);
    } catch (const cv::Exception&) {
        // Both an exception and an unreadable file end as an empty image, handled once below.
        image.release();
    }
    if (image.empty()) {
        error = "cannot read a frame of video " + path;
        return false;
    }
    frame = FromMat(image);
    return true;
}

// Fits the mask to a rectangle turned with the head and copies its non-black pixels into the
// frame. Landmarks 0 and 8 are taken as the ears and 4 as the chin.
void DrawFaceOverlay(CameraFrame& frame, const std::array<Vec2, kFaceLandmarks>& landmarks, const CameraFrame& mask) {
    if (frame.Empty() || mask.Empty()) return;
    // The face's axes from the landmarks: across from ear to ear, down at right angles to it.
    const cv::Point2f left(landmarks[0].x, landmarks[0].y), right(landmarks[8].x, landmarks[8].y);
    const cv::Point2f chin(landmarks[4].x, landmarks[4].y);
    const cv::Point2f across = right - left;
    const float width = float(cv::norm(across));
    // Guards the division below; the negated form also stops NaN landmarks.
    if (!(width > 2)) return;
    const cv::Point2f unitX = across * (1.0f / width);
    // A quarter turn: across (1, 0) gives down (0, 1), since y grows downwards on the screen.
    const cv::Point2f unitY(-unitX.y, unitX.x);
    const cv::Point2f middle = (left + right) * 0.5f;
    const float down = (chin - middle).dot(unitY);
    // A helmet reaches a bit past the ears and well above the brows.
    const float halfWidth = width * 0.62f;
    // With ears 100 pixels apart and the chin 90 below their middle, the mask reaches 62 to each
    // side, 75 up and 97.2 down. A chin only 20 below would give 21.6, so the minimum of 40 holds
    // and the mask does not collapse.
    const float top = -width * 0.75f, bottom = std::max(down * 1.08f, width * 0.4f);
    const cv::Point2f dst[4] = {middle + unitX * -halfWidth + unitY * top, middle + unitX * halfWidth + unitY * top,
                                middle + unitX * halfWidth + unitY * bottom,
                                middle + unitX * -halfWidth + unitY * bottom};
    // The corners must come in the same order as in `dst`: top-left, top-right, bottom-right,
    // bottom-left.
    const cv::Point2f src[4] = {
        {0, 0}, {float(mask.width), 0}, {float(mask.width), float(mask.height)}, {0, float(mask.height)}};
    const cv::Mat h = cv::getPerspectiveTransform(src, dst);
    cv::Mat image = ToMat(frame), warped, alpha;
    const cv::Mat picture = ToMat(mask);
    cv::warpPerspective(picture, warped, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    cv::Mat grey;
    cv::cvtColor(warped, grey, cv::COLOR_BGR2GRAY);
    // Grey values up to 8 count as transparent. That covers the black `warpPerspective` fills in
    // around the mask as well as black areas inside the mask picture.
    cv::threshold(grey, alpha, 8, 255, cv::THRESH_BINARY);
    warped.copyTo(image, alpha);
}

}  // namespace engine::ar
