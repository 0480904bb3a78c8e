#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/progress/save_data.h"

namespace engine {
class DataFolders;
class Log;
}  // namespace engine

namespace vexor {

/// Stores records in the save format under `savedata/` of the private data folder. Stateless.
class DvGameSaveManager {
public:
    static constexpr const char* kFolder = "savedata";

    /// Writes the record to `savedata/<saveName>` (creating the folder), replacing the file atomically. Refuses,
    /// with a log line and false, a name that is empty or holds a path separator or a parent reference, so a
    /// save never lands outside `savedata/`.
    static bool Save(const engine::DataFolders& folders, engine::Log& log, std::string_view saveName,
                     const vexor::SaveData& saveData);
    /// The record at `path`: nothing when the file is missing, and nothing after logging
    /// "failed to load save data at <path>" when it cannot be read.
    static std::optional<vexor::SaveData> Load(engine::Log& log, const std::string& path);
};

}  // namespace vexor
