#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Where the app keeps its files.
///
/// - The private data folder holds what the app writes (prefs, saves). By default it is
///   `$XDG_DATA_HOME/<appName>`, or `$HOME/.local/share/<appName>` when XDG_DATA_HOME is unset, empty or relative;
///   `SetPrivateFolder` overrides it (tests, portable installs). It is created on demand by `EnsurePrivateFolder`.
/// - The packaged data folder holds read-only content shipped with the build; the app names it.
///
/// The environment is read once, in the constructor.
class DataFolders {
public:
    /// `appName` is one plain folder name (not empty, no '/', not "." or ".."); otherwise std::invalid_argument.
    DataFolders(std::string appName, std::filesystem::path packagedFolder);

    /// The default private folder for the given environment values (null when unset); empty when neither
    /// variable gives an absolute folder.
    static std::filesystem::path DefaultPrivateFolder(std::string_view appName, const char* xdgDataHome,
                                                      const char* home);

    const std::string& AppName() const { return appName_; }
    /// The private folder; empty when no default could be found and none was set (then `EnsurePrivateFolder`
    /// fails with a message saying so).
    const std::filesystem::path& PrivateFolder() const { return privateFolder_; }
    void SetPrivateFolder(std::filesystem::path folder) { privateFolder_ = std::move(folder); }
    /// Creates the private folder when missing. False, with the reason in `error`, when it cannot be had.
    bool EnsurePrivateFolder(std::string* error = nullptr) const;

    const std::filesystem::path& PackagedFolder() const { return packagedFolder_; }
    void SetPackagedFolder(std::filesystem::path folder) { packagedFolder_ = std::move(folder); }

    /// `relative` (e.g. "gdt.dv", "savedata/slot1") under the private or the packaged folder. Nothing for a name
    /// that could leave the folder (empty, absolute, or with a ".." part), or when no private folder is known.
    std::optional<std::filesystem::path> PrivateFile(std::string_view relative) const;
    std::optional<std::filesystem::path> PackagedFile(std::string_view relative) const;

private:
    std::string appName_;
    std::filesystem::path privateFolder_;
    std::filesystem::path packagedFolder_;
};

}  // namespace engine
