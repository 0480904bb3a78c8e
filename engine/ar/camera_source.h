#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace engine {
class IClock;
}

namespace engine::ar {

/// One camera picture: 8-bit BGR, rows top to bottom, no padding (`pixels.size() == width * height * 3`).
/// `timestamp` is in the runtime clock's seconds at the moment the frame was taken from its source.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    double timestamp = 0;

    bool Empty() const { return width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 3; }
};

/// Whether the source let the game see its pictures. A camera that fails to open is denied: the picture stays dark.
enum class CameraPermission : std::uint8_t { Unknown, Granted, Denied };

/// A source of camera frames: a device, picture files, a video file or frames that a test injects.
///
/// `Start` opens the source (permission is granted when it opens); `Read` takes the next frame, stamped with the
/// clock handed to the source, and returns false when there is none (stopped, ended or unreadable).
class ICameraSource {
public:
    virtual ~ICameraSource() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    virtual bool Read(CameraFrame& frame) = 0;
    /// Frame size once started; 0 x 0 before.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual CameraPermission Permission() const = 0;
    /// Why the last `Start` or `Read` failed, for a log line or a command's error; empty when nothing failed.
    virtual const std::string& Error() const = 0;
};

/// The state every source keeps: running or not, frame size, permission and the last failure.
class CameraSourceBase : public ICameraSource {
public:
    bool IsRunning() const override { return running_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    CameraPermission Permission() const override { return permission_; }
    const std::string& Error() const override { return error_; }

protected:
    /// Records a failed start: denied, not running, with the reason.
    bool Deny(std::string reason) {
        error_ = std::move(reason);
        permission_ = CameraPermission::Denied;
        running_ = false;
        return false;
    }
    /// Records a successful start with the first frame's size.
    bool Grant(int width, int height) {
        error_.clear();
        width_ = width;
        height_ = height;
        permission_ = CameraPermission::Granted;
        running_ = true;
        return true;
    }

    int width_ = 0, height_ = 0;
    bool running_ = false;
    CameraPermission permission_ = CameraPermission::Unknown;
    std::string error_;
};

/// Frames pushed by a test or by the desktop front end, handed out in order.
class InjectedCameraSource final : public CameraSourceBase {
public:
    explicit InjectedCameraSource(const IClock& clock) : clock_(clock) {}

    /// Queues a frame; a frame whose pixel buffer does not fit its size is dropped (returns false).
    bool Push(CameraFrame frame);
    /// When set, `Start` fails as a camera the player refused would.
    void SetDenied(bool denied) { denied_ = denied; }

    bool Start() override;
    void Stop() override { running_ = false; }
    bool Read(CameraFrame& frame) override;
    std::size_t Pending() const { return queue_.size(); }

private:
    const IClock& clock_;
    std::deque<CameraFrame> queue_;
    bool denied_ = false;
};

}  // namespace engine::ar
