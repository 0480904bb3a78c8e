/*
 * Moves the player's record between memory, the local file and the cloud slot, with the local file
 * as the meeting point. A save is encoded to that file first, and the upload then reads the bytes
 * back from it; a download goes straight into the file without touching a record in memory, so it
 * takes effect when the file is next loaded. Cloud work runs as chained callbacks that hold a weak
 * reference to `alive_` and stop once it has expired. A fetch reports its outcome by notification
 * rather than by return value.
 */
#include "game/progress/save_data_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/file_io.h"
#include "engine/services/game_services.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/progress/character_list.h"

namespace vexor {
namespace {
/// A save record is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxSaveBytes = 4 * 1024 * 1024;
}  // namespace

// The number stored here has no meaning; what counts is that this component holds the owning
// reference, so releasing it expires the weak copies in pending callbacks.
SaveDataManager::SaveDataManager() : alive_(std::make_shared<int>(0)) {}

// An empty string means there is no private folder, so callers test for it before they read or
// write.
std::string SaveDataManager::SavePath() const {
    const auto path = runtime().Service<engine::DataFolders>().PrivateFile(kSaveFile);
    return path ? path->string() : std::string();
}

std::string SaveDataManager::NowText() const {
    return runtime().Service<engine::Calendar>().Now().ToStoredText();
}

vexor::SaveData SaveDataManager::NewRecord() const {
    return vexor::SaveData::New(CharacterList::Builtin().ids(), NowText(), engine::DateTime::Zero().ToStoredText());
}

engine::GameServices* SaveDataManager::Services() const {
    return runtime().FindService<engine::GameServices>();
}

// A runtime without game services counts as signed out, so a true result also tells that
// `Services()` was not null.
bool SaveDataManager::SignedIn() const {
    const auto* services = Services();
    return services && services->IsSignedIn();
}

void SaveDataManager::PostGpgDone(int fetched) {
    PostNotification(this, DvMessageCenter::FIRST_LOAD_GPG_DONE, DvPayload(fetched));
}

// Creates the folder before writing, as the file cannot be placed without it. Leftover temporaries
// are cleared after the new file has been written, so a failed write returns false without
// reaching the cleanup.
bool SaveDataManager::WriteLocal(const std::vector<std::uint8_t>& bytes, const std::string& path, std::string* error) {
    std::string why;
    if (!runtime().Service<engine::DataFolders>().EnsurePrivateFolder(&why)) {
        if (error) *error = why;
        return false;
    }
    if (!engine::WriteFileAtomic(path, bytes, error)) return false;
    if (const std::size_t stale = engine::RemoveStaleTemporaries(path); stale > 0)
        runtime().log().Info("removed " + std::to_string(stale) + " unfinished save file(s) of an earlier run");
    return true;
}

// A failed write is logged but the record is still returned, so the player can go on with a record
// that is not on disk yet.
vexor::SaveData SaveDataManager::CreateNew(const std::string& path) {
    vexor::SaveData record = NewRecord();
    std::string error;
    if (!WriteLocal(EncodeSaveData(record, libraryName), path, &error))
        runtime().log().Error("Failed to write file " + error);
    return record;
}

// Every path ends in a usable record: the decoded one, or a new one when there is no folder, no
// file, an empty file or an unreadable one.
std::optional<vexor::SaveData> SaveDataManager::LoadOrCreateData() {
    auto& log = runtime().log();
    const std::string path = SavePath();
    if (path.empty()) {
        log.Error("no private data folder: the progress cannot be kept");
        return NewRecord();
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        log.Info("file not found, creating");
        return CreateNew(path);
    }
    log.Info("file found, loading");
    const auto size = std::filesystem::file_size(path, ec);
    // An empty file holds nothing worth keeping aside, so it is replaced directly. If the size
    // cannot be read, control falls through to `ReadFile`, whose reason then ends up in the log.
    if (!ec && size == 0) {
        log.Info("file found, but size is 0 so create New FileSave");
        return CreateNew(path);
    }
    engine::ReadFileError readError;
    const auto bytes = engine::ReadFile(path, kMaxSaveBytes, &readError);
    std::string why;
    if (bytes) {
        SaveDataResult decoded = DecodeSaveData(*bytes);
        if (decoded && decoded.trailingBytes > 0)
            log.Warning("save file " + path + " has " + std::to_string(decoded.trailingBytes) +
                        " bytes after its end record; they are ignored");
        if (decoded) return std::move(*decoded.record);
        why = decoded.error;
    } else {
        why = readError.reason;
    }
    // Never lose the player's file: keep it aside, then start from a new record.
    const std::string aside =
        path + ".unreadable-" + runtime().Service<engine::Calendar>().Now().Format("yyyyMMdd-HHmmss");
    // The rename must come before `CreateNew`, which writes to the same path. It also resets `ec`,
    // so an error left by the size query does not count here.
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        log.Error("save file " + path + " cannot be read (" + why + ") nor kept aside (" + ec.message() +
                  "); playing on a new record without overwriting it");
        // The old file still lies at `path`, so this branch skips `CreateNew` and returns the
        // record without writing.
        return NewRecord();
    }
    log.Error("save file cannot be read (" + why + "); kept as " + aside + " and a new record created");
    return CreateNew(path);
}

// Changes the caller's record: the time and version stamps stay in it even when the write fails.
void SaveDataManager::SaveData(vexor::SaveData& saveData) {
    saveData._saveTimeStamp = NowText();
    saveData._saveVersion = saveDataVersion;
    const std::string path = SavePath();
    std::string error;
    if (path.empty() || !WriteLocal(EncodeSaveData(saveData, libraryName), path, &error)) {
        runtime().log().Error("Failed to write file " +
                              (path.empty() ? std::string("(no private data folder)") : error));
        return;
    }
    // Must follow the successful local write, because the upload sends the file's content and not
    // `saveData`.
    if (SignedIn()) UploadSaveDataToGPG();
    runtime().log().Info("local save done");
}

void SaveDataManager::UploadSaveDataToGPG() {
    auto& log = runtime().log();
    log.Info("uploading to GPG");
    engine::GameServices* services = Services();
    if (!services) {
        log.Info("gpg save error");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // The slot has to be opened first: the commit needs its metadata, both as the target and for
    // the play time counted so far.
    services->OpenSavedGame(kSlotName, [this, alive](engine::SavedGameStatus status, const engine::SlotMetadata& slot) {
        if (alive.expired()) return;
        if (status != engine::SavedGameStatus::Success) {
            runtime().log().Info("gpg save error");
            return;
        }
        Commit(slot);
    });
}

void SaveDataManager::Commit(const engine::SlotMetadata& slot) {
    auto& log = runtime().log();
    const std::string path = SavePath();
    // Reads the file when the slot has opened, not when the upload was requested, so a save made
    // in between is included.
    auto bytes = path.empty() ? std::nullopt : engine::ReadFile(path, kMaxSaveBytes);
    if (!bytes) {
        log.Info("gpg save error");
        return;
    }
    // The slot already counts the play time up to the last commit that reached it: add only what came since.
    const double now = runtime().time().realtimeSinceStartup;
    // With 600 in the slot, a last commit at 100 and `now` at 160, the new total is 660. The lower
    // bound of 0 keeps the total from shrinking.
    const double playedTime = slot.playedTime + std::max(0.0, now - lastCommitRealtime_);
    const std::string description =
        "Saved game at " + runtime().Service<engine::Calendar>().Now().Format("yyyy-MM-dd HH:mm:ss");
    std::weak_ptr<int> alive = alive_;
    Services()->CommitSavedGame(slot, playedTime, description, std::move(*bytes),
                                [this, alive, now](engine::SavedGameStatus status, const engine::SlotMetadata&) {
                                    if (alive.expired()) return;
                                    const bool ok = status == engine::SavedGameStatus::Success;
                                    // Takes the `now` captured at the commit, so time spent
                                    // waiting for the answer counts towards the next one. After a
                                    // failure the old mark stays, and the next commit adds the
                                    // whole longer span.
                                    if (ok) lastCommitRealtime_ = now;
                                    runtime().log().Info(ok ? "GPG SAVE SUCCESS" : "GPG SAVE FAILED");
                                });
    log.Info("gpg save done");
}

void SaveDataManager::LoadOpenSaveData() {
    if (!SignedIn()) {
        runtime().log().Info("You not login google!");
        PostGpgDone(0);  // The start-up waits for this answer: nothing was fetched.
        return;
    }
    FetchCloudSave(/*debugCopy=*/true);
}

// Checks for the services but not for a sign-in; if the slot then fails to open, the callback
// posts the 0.
void SaveDataManager::DownloadSaveDataFromGPG() {
    if (!Services()) {
        PostGpgDone(0);
        return;
    }
    FetchCloudSave(/*debugCopy=*/false);
}

// Opening and reading are separate requests, so each callback checks `alive` again before it uses
// `this`. While the component lives, each outcome posts one notification, which matters to
// listeners that wait for it.
void SaveDataManager::FetchCloudSave(bool debugCopy) {
    std::weak_ptr<int> alive = alive_;
    Services()->OpenSavedGame(kSlotName, [this, alive, debugCopy](engine::SavedGameStatus status,
                                                                  const engine::SlotMetadata& slot) {
        if (alive.expired()) return;
        if (status != engine::SavedGameStatus::Success) {
            runtime().log().Warning("cloud save slot could not be opened: " + std::string(engine::ToString(status)));
            PostGpgDone(0);
            return;
        }
        Services()->ReadSavedGame(
            slot, [this, alive, debugCopy](engine::SavedGameStatus readStatus, const std::vector<std::uint8_t>& bytes) {
                if (alive.expired()) return;
                if (readStatus != engine::SavedGameStatus::Success) {
                    runtime().log().Info("FAILED TO LOAD GOOGLE DATA SAVE");
                    PostGpgDone(0);
                    return;
                }
                std::string error;
                const std::string path = SavePath();
                bool written = !path.empty() && WriteLocal(bytes, path, &error);
                if (written && debugCopy) {
                    const auto debugPath = runtime().Service<engine::DataFolders>().PrivateFile(kDebugCopyFile);
                    written = debugPath && WriteLocal(bytes, debugPath->string(), &error);
                }
                if (!written) {
                    runtime().log().Error("Failed to write file " + error);
                    PostGpgDone(0);
                    return;
                }
                runtime().log().Info("Success LOAD GOOGLE DATA SAVE");
                // Posted after the writes, so a listener that loads the save on this message finds
                // the fetched bytes in place.
                PostGpgDone(1);
            });
    });
}

}  // namespace vexor
