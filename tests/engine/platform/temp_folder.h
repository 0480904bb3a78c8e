/*
 * Gives file tests a private folder and plain ways to fill, list and read it without going through
 * the code under test. A TempFolder makes its folder on construction and removes it on
 * destruction, so it has to outlive the objects that use its paths.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace engine::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen letters over the six X characters in place, so it needs a
        // writable buffer; path_ is taken afterwards.
        std::string name = (std::filesystem::temp_directory_path() / "vexor-platform-XXXXXX").string();
        if (!::mkdtemp(name.data())) ADD_FAILURE() << "cannot create a temporary folder";
        path_ = name;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have made the folder read-only, which would stop its entries from being
        // removed. The error_code forms keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other is still in use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    /// Names of the entries of `folder` (this folder when empty), sorted.
    std::vector<std::string> Entries(const std::filesystem::path& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? path_ : folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed by the end of this statement and the
    // text can be read at once.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace engine::testing
