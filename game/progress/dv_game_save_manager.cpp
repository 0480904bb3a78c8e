/*
 * Stores save records as files and reads them back. Save checks the name, encodes the record and
 * writes it under the private folder; Load takes a full path instead, reads the bytes and decodes
 * them. Failures come back as false or nothing, with the reasons logged, except for a missing
 * file.
 */
#include "game/progress/dv_game_save_manager.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/file_io.h"

namespace vexor {
namespace {
constexpr std::size_t kMaxRecordBytes = 4 * 1024 * 1024;

// "." and ".." are compared as whole names, so "a..b" passes. A NUL is refused because C file
// functions would end the name there.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
}  // namespace

bool DvGameSaveManager::Save(const engine::DataFolders& folders, engine::Log& log, std::string_view saveName,
                             const vexor::SaveData& saveData) {
    if (!IsPlainName(saveName)) {
        log.Error("save name refused: \"" + std::string(saveName) + "\" is not a plain file name");
        return false;
    }
    const auto folder = folders.PrivateFile(kFolder);
    const auto path = folders.PrivateFile(std::string(kFolder) + "/" + std::string(saveName));
    std::string error;
    // The folder must exist before the file is written. The chain stops at the first failure, so
    // `error` is not overwritten by a later step.
    if (!folder || !path || !engine::EnsureFolder(*folder, &error) ||
        !engine::WriteFileAtomic(*path, EncodeSaveData(saveData), &error)) {
        log.Error("failed to write save data " + std::string(saveName) + ": " + error);
        return false;
    }
    engine::RemoveStaleTemporaries(*path);
    return true;
}

std::optional<vexor::SaveData> DvGameSaveManager::Load(engine::Log& log, const std::string& path) {
    engine::ReadFileError error;
    const auto bytes = engine::ReadFile(path, kMaxRecordBytes, &error);
    if (!bytes) {
        // A missing file is an ordinary case, such as before the first save, so it is not logged.
        if (!error.missing) log.Error("failed to load save data at " + path + ": " + error.reason);
        return std::nullopt;
    }
    SaveDataResult decoded = DecodeSaveData(*bytes);
    if (!decoded) {
        log.Error("failed to load save data at " + path + ": " + decoded.error);
        return std::nullopt;
    }
    // Extra bytes only cause a warning; the decoded record is still returned.
    if (decoded.trailingBytes > 0)
        log.Warning("save data at " + path + " has " + std::to_string(decoded.trailingBytes) +
                    " bytes after its end record; they are ignored");
    return std::move(*decoded.record);
}

}  // namespace vexor
