#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/progress/save_data.h"

namespace engine {
class DataFolders;
class GameServices;
struct SlotMetadata;
}  // namespace engine

namespace vexor {

/// Keeps the player's save: the local file `gdt.dv` in the private data folder, and a copy in the cloud slot "gdt"
/// while the player is signed in.
///
/// Reads the runtime's `engine::DataFolders`, `engine::Calendar` and (when present) `engine::GameServices`.
/// The local file is always replaced atomically (a crash mid-save leaves the old or the new file), and a file that
/// cannot be read as a record is kept aside as `gdt.dv.unreadable-<yyyyMMdd-HHmmss>` before a new record replaces
/// it. Cloud calls complete in later frames; their callbacks are dropped if this component is gone by then.
class SaveDataManager : public engine::Component {
public:
    static constexpr const char* kSaveFile = "gdt.dv";
    static constexpr const char* kDebugCopyFile = "gdtDEBUG.dv";
    static constexpr const char* kSlotName = "gdt";

    /// The version stamped into every record written.
    int saveDataVersion = 4;
    /// The library named in the records written.
    std::string libraryName{kSaveDataLibrary};

    SaveDataManager();

    /// Reads `gdt.dv`, creating it with a new record when it is missing, empty or unreadable.
    std::optional<vexor::SaveData> LoadOrCreateData();
    /// Stamps (now, `saveDataVersion`) and writes the record, then uploads it when signed in.
    void SaveData(vexor::SaveData& saveData);
    /// Copies the local file into the cloud slot.
    void UploadSaveDataToGPG();
    /// First start: cloud slot to local file; posts `FIRST_LOAD_GPG_DONE` with 1 when written, else 0.
    void LoadOpenSaveData();
    /// Login: cloud slot to local file; posts `FIRST_LOAD_GPG_DONE` with 1 when written, else 0, once finished.
    void DownloadSaveDataFromGPG();

    /// A new player's record stamped now.
    vexor::SaveData NewRecord() const;

protected:
    void OnDestroy() override { alive_.reset(); }

private:
    std::string SavePath() const;
    std::string NowText() const;
    bool WriteLocal(const std::vector<std::uint8_t>& bytes, const std::string& path, std::string* error);
    vexor::SaveData CreateNew(const std::string& path);
    engine::GameServices* Services() const;
    bool SignedIn() const;
    void PostGpgDone(int fetched);
    void Commit(const engine::SlotMetadata& slot);
    /// Cloud slot to local file (and, with `debugCopy`, to `gdtDEBUG.dv`), then FIRST_LOAD_GPG_DONE: 1 when the
    /// bytes were written, 0 for a failed open, read or write. Needs the game services.
    void FetchCloudSave(bool debugCopy);

    /// Callbacks of cloud calls hold a weak reference to this: expired once the component is gone.
    std::shared_ptr<int> alive_;
    /// Real time of the last commit that reached the slot (0: the app's start).
    double lastCommitRealtime_ = 0;
};

}  // namespace vexor
