#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ar/camera_source.h"

namespace engine::ar {

/// Picture files shown as camera frames. With one picture every `Read` gives it again (a photo held still in
/// front of the camera); with a list each `Read` gives the next one and the source ends after the last.
/// `Start` reads every picture first and fails, naming the file, when one cannot be decoded.
class PictureCameraSource final : public CameraSourceBase {
public:
    PictureCameraSource(const IClock& clock, std::vector<std::string> paths, bool repeatSingle = true);

    bool Start() override;
    void Stop() override { running_ = false; }
    bool Read(CameraFrame& frame) override;

private:
    const IClock& clock_;
    std::vector<std::string> paths_;
    std::vector<CameraFrame> frames_;
    std::size_t next_ = 0;
    bool repeatSingle_;
};

/// A video file decoded frame by frame; the source ends with the file.
class VideoCameraSource final : public CameraSourceBase {
public:
    VideoCameraSource(const IClock& clock, std::string path);
    ~VideoCameraSource() override;

    bool Start() override;
    void Stop() override;
    bool Read(CameraFrame& frame) override;

private:
    struct Impl;
    const IClock& clock_;
    std::string path_;
    std::unique_ptr<Impl> impl_;
};

/// A camera device (V4L2). A device that cannot be opened is denied: the game logs it and keeps a dark camera.
class WebcamCameraSource final : public CameraSourceBase {
public:
    WebcamCameraSource(const IClock& clock, int device, int width = 1280, int height = 720, int fps = 60);
    ~WebcamCameraSource() override;

    bool Start() override;
    void Stop() override;
    bool Read(CameraFrame& frame) override;

private:
    struct Impl;
    const IClock& clock_;
    int device_;
    int requestedWidth_, requestedHeight_, requestedFps_;
    std::unique_ptr<Impl> impl_;
};

/// Reads a picture file as an 8-bit BGR frame; false with `error` set when it cannot be decoded.
bool ReadPicture(const std::string& path, CameraFrame& frame, std::string& error);
/// Writes a frame as a picture (the format follows the extension); false with `error` set on failure.
bool WritePicture(const std::string& path, const CameraFrame& frame, std::string& error, int jpegQuality = 95);

}  // namespace engine::ar
