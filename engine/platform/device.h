#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The device as the game sees it: requests it makes of the system (open an address, quit), checks it asks for
/// (installed apps, device integrity) and plain display settings.
///
/// Headless, every request is only recorded for the app, tests or the journey runner to observe; a front end
/// adds handlers to carry them out. Nothing here acts on the machine by itself.
class Device {
public:
    using UrlHandler = std::function<void(const std::string& url)>;
    using QuitHandler = std::function<void()>;
    using IntegrityCheck = std::function<bool()>;

    /// Records `url` and hands it to the URL handler, if any. An empty address is ignored (false).
    bool OpenURL(std::string_view url);
    const std::vector<std::string>& OpenedURLs() const { return openedUrls_; }
    void SetUrlHandler(UrlHandler handler) { urlHandler_ = std::move(handler); }

    /// Sets the quit-requested flag and calls the quit handler, if any. The app ends its
    /// frame loop when it sees the flag; nothing ends the process from here.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    void SetQuitHandler(QuitHandler handler) { quitHandler_ = std::move(handler); }

    /// Whether the app of `packageId` is on the device: yes unless set otherwise.
    bool IsAppInstalled(std::string_view packageId) const;
    void SetAppInstalled(std::string_view packageId, bool installed);

    /// The device-integrity check: passes unless a check that fails is installed.
    bool CheckDeviceIntegrity() const { return integrityCheck_ ? integrityCheck_() : true; }
    void SetIntegrityCheck(IntegrityCheck check) { integrityCheck_ = std::move(check); }
    /// Shorthand for a check that always answers `passes`.
    void SetIntegrityResult(bool passes) {
        integrityCheck_ = [passes] { return passes; };
    }

    /// The screen never dims or sleeps while true.
    bool NeverSleep() const { return neverSleep_; }
    void SetNeverSleep(bool neverSleep) { neverSleep_ = neverSleep; }
    /// Frames per second the front end aims at; -1 is the platform's default.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond <= 0 ? -1 : framesPerSecond; }
    /// Vertical blanks to wait per frame; 0 turns vertical sync off.
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }
    /// Screen size in pixels; the front end sets it from its window, headless it stays at 1280 x 720.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    /// Sizes below 1 pixel are raised to 1.
    void SetScreenSize(int width, int height);

private:
    std::vector<std::string> openedUrls_;
    UrlHandler urlHandler_;
    bool quitRequested_ = false;
    QuitHandler quitHandler_;
    std::map<std::string, bool, std::less<>> installed_;
    IntegrityCheck integrityCheck_;
    bool neverSleep_ = false;
    int targetFrameRate_ = -1;
    int vSyncCount_ = 1;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
};

}  // namespace engine
