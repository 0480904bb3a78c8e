#pragma once

#include <string>
#include <string_view>

namespace vexor {

/// Where the loading sequence failed.
enum class LoadingFailure {
    SizeQuery,  ///< a download-size query
    Download,   ///< a dependency download
    BulkLoad,   ///< loading a label's assets into the registry
};

/// One dialog of the loading scene: always character picture 0 and no close button. Button A retries from the
/// start; button B, when there is one, goes back to the previous scene.
struct LoadingDialog {
    int questionID = 0;
    std::string text;
    std::string buttonA;
    std::string buttonB;  ///< empty: one button only

    bool operator==(const LoadingDialog&) const = default;
};

/// The loading scene's dialogs. Coming from the start-up or login scene there is nowhere to go back to, so those
/// dialogs offer the retry only; so does a failed main-menu load before the menu's groups were ever downloaded.
class LoadingDialogs {
public:
    static constexpr int kSlowDownloadID = 0;
    static constexpr int kDownloadRetryID = 1;
    static constexpr int kLoadRetryID = 2;

    /// The dialog for a failure, given the scene that was left, the target and whether the main menu's groups are
    /// already done (`checkedUpdate` entry 0).
    static LoadingDialog Failure(LoadingFailure failure, std::string_view prevSceneName, std::string_view nextSceneName,
                                 bool menuGroupsDone);
    /// Still downloading a minute after the download started: a notice; the download goes on.
    static LoadingDialog SlowDownload();

    /// The start-up and login scenes, which cannot be returned to.
    static bool IsEntryScene(std::string_view scene) { return scene == "Login_Scene" || scene == "StartUp_Scene"; }
};

}  // namespace vexor
