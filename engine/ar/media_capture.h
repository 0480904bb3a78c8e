#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/camera_source.h"
#include "engine/ar/face_tracker.h"

namespace engine::ar {

/// The player's photos and videos: each album a folder under `root` (a folder inside the app's private data
/// folder). Album and file names must be plain names (no folder parts, not "." or ".."), so nothing is ever written
/// outside `root`. A name already taken in the album gets " (1)", " (2)" ... before its extension, so a new
/// capture never replaces an earlier one.
class Gallery {
public:
    struct Item {
        std::string name;
        std::filesystem::path path;
        bool video = false;
    };

    explicit Gallery(std::filesystem::path root) : root_(std::move(root)) {}

    /// Writes `picture` as a PNG file; `path` is where it went. False with `error` set for a bad name, an empty
    /// picture or a failed write (nothing is left behind).
    bool SavePicture(const std::string& album, const std::string& fileName, const CameraFrame& picture,
                     std::filesystem::path& path, std::string& error);
    /// A free path in the album for a file to be written under `fileName` (the album folder is made).
    bool ReservePath(const std::string& album, const std::string& fileName, std::filesystem::path& path,
                     std::string& error);
    /// The album's photos (.png) and videos (.avi), oldest first (by name order within the same time).
    std::vector<Item> List(const std::string& album) const;
    const std::filesystem::path& Root() const { return root_; }

    /// A plain file or folder name: not empty, at most 128 characters, no '/', '\\' or NUL, not "." or "..".
    static bool IsPlainName(const std::string& name);

private:
    std::filesystem::path root_;
};

/// Records frames into a video file (MJPG in AVI). The file is opened with the first frame's size; later frames of
/// another size are scaled to it.
class ScreenRecorder {
public:
    ScreenRecorder();
    ~ScreenRecorder();

    /// Starts a recording into `path` at `fps`; false (with `error`) while one is running or for a bad rate.
    bool StartRecording(const std::filesystem::path& path, double fps, std::string& error);
    bool IsRecording() const;
    /// Appends a frame to the running recording; false when none runs or the file cannot be written.
    bool AddFrame(const CameraFrame& frame);
    /// Ends the recording. False when nothing was recorded (no file is left) or the file failed; `path` names the
    /// video and `frames` counts its frames.
    bool StopRecording(std::filesystem::path& path, int& frames, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Reads the first frame of a video file; false with `error` set when it has none.
bool ReadVideoFirstFrame(const std::string& path, CameraFrame& frame, std::string& error);

/// Draws `mask` (a picture whose pure-black pixels are see-through) over the face the landmarks outline: fitted
/// from ear to ear and from above the brows to the chin, turned with the face.
void DrawFaceOverlay(CameraFrame& frame, const std::array<Vec2, kFaceLandmarks>& landmarks, const CameraFrame& mask);

}  // namespace engine::ar
