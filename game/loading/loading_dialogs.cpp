/*
 * Picks the question ID, text and buttons of a loading dialog purely from its arguments, keeping
 * no state. An empty last string leaves the dialog with one button.
 */
#include "game/loading/loading_dialogs.h"

namespace vexor {

LoadingDialog LoadingDialogs::Failure(LoadingFailure failure, std::string_view prevSceneName,
                                      std::string_view nextSceneName, bool menuGroupsDone) {
    const bool entry = IsEntryScene(prevSceneName);
    switch (failure) {
        case LoadingFailure::SizeQuery:
            // The two texts differ in their spacing; both are shown as they stand.
            if (entry) return {kDownloadRetryID, "Gagal Menghubungi Server.Coba lagi ? ", "Ok", ""};
            return {kDownloadRetryID, "Gagal Menghubungi Server. Coba lagi? ", "Ok", "Cancel"};
        case LoadingFailure::Download: {
            LoadingDialog dialog{kDownloadRetryID,
                                 "Maaf koneksi Internet Kamu terganggu, tekan Retry untuk mendownload ulang.", "Retry",
                                 entry ? "" : "Cancel"};
            return dialog;
        }
        case LoadingFailure::BulkLoad: {
            // Looks at the target, not at the scene that was left: "Cancel" is dropped only on the
            // way to MainMenu_Scene while its groups are not done.
            const bool firstMenu = nextSceneName == "MainMenu_Scene" && !menuGroupsDone;
            return {kLoadRetryID, "Gagal melakukan loading data! \n Coba lagi?", "OK", firstMenu ? "" : "Cancel"};
        }
    }
    // Reached only by a value outside the enumerators; gives ID 0 and empty texts.
    return {};
}

LoadingDialog LoadingDialogs::SlowDownload() {
    return {kSlowDownloadID, "Maaf koneksi Kamu kurang stabil, harap menunggu hingga download selesai.", "OK", ""};
}

}  // namespace vexor
