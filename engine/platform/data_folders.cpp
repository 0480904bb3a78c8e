/*
 * Builds paths under a private and a packaged folder, refusing relative names that point outside
 * them. The constructor picks the default private folder from the environment; it is created only
 * when EnsurePrivateFolder is called.
 */
#include "engine/platform/data_folders.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/platform/file_io.h"

namespace engine {
namespace {

// Judges the name by its text alone and does not check that the file exists.
std::optional<std::filesystem::path> Inside(const std::filesystem::path& folder, std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    const std::filesystem::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Whole path parts are compared, so "a..b" passes while "a/../b" is refused.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return folder / rel;
}

}  // namespace

DataFolders::DataFolders(std::string appName, std::filesystem::path packagedFolder)
    : appName_(std::move(appName)), packagedFolder_(std::move(packagedFolder)) {
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end at it and
    // look for '/' alone.
    if (appName_.empty() || appName_ == "." || appName_ == ".." ||
        appName_.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        throw std::invalid_argument("app name \"" + appName_ + "\" is not a plain folder name");
    privateFolder_ = DefaultPrivateFolder(appName_, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// An empty variable is not an absolute path, so it falls through to the next choice just as a null
// one does.
std::filesystem::path DataFolders::DefaultPrivateFolder(std::string_view appName, const char* xdgDataHome,
                                                        const char* home) {
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / appName;
    if (home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local" / "share" / appName;
    return {};
}

bool DataFolders::EnsurePrivateFolder(std::string* error) const {
    // An empty path here means no default was found, so it gets its own message instead of a
    // failed folder creation.
    if (privateFolder_.empty()) {
        if (error)
            *error =
                "no private data folder: neither XDG_DATA_HOME nor HOME names an absolute folder, and none "
                "was set";
        return false;
    }
    return EnsureFolder(privateFolder_, error);
}

std::optional<std::filesystem::path> DataFolders::PrivateFile(std::string_view relative) const {
    if (privateFolder_.empty()) return std::nullopt;
    return Inside(privateFolder_, relative);
}

std::optional<std::filesystem::path> DataFolders::PackagedFile(std::string_view relative) const {
    return Inside(packagedFolder_, relative);
}

}  // namespace engine
