/*
 * Checks how DataFolders picks a default private folder, resolves relative names below its private
 * and packaged folders, and creates the private folder when asked. The environment values are
 * passed in as arguments, so the default-folder cases do not depend on the machine. Names that
 * could lead out of a folder give an empty result, while a bad application name throws already in
 * the constructor.
 */
#include "engine/platform/data_folders.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

TEST(DataFoldersTest, DefaultPrivateFolderFollowsTheXdgRules) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    // Only an absolute XDG value counts; null, empty and relative ones all fall back to
    // .local/share under the home folder. If home is not absolute either, the result is an empty
    // path, not one relative to the working directory.
    const Case cases[] = {
        {"/data", "/home/kid", "/data/Game"},
        {nullptr, "/home/kid", "/home/kid/.local/share/Game"},
        {"", "/home/kid", "/home/kid/.local/share/Game"},
        {"relative/data", "/home/kid", "/home/kid/.local/share/Game"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFolders::DefaultPrivateFolder("Game", c.xdgDataHome, c.home), std::filesystem::path(c.expected))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(DataFoldersTest, AppNameMustBeOneFolderName) {
    for (const char* name : {"", ".", "..", "a/b", "/abs"})
        EXPECT_THROW(DataFolders(name, "/pkg"), std::invalid_argument) << name;
    EXPECT_EQ(DataFolders("Game", "/pkg").AppName(), "Game");
}

TEST(DataFoldersTest, FilesStayInsideTheirFolder) {
    DataFolders folders("Game", "/opt/game/data");
    folders.SetPrivateFolder("/home/kid/.local/share/Game");
    EXPECT_EQ(folders.PrivateFile("gdt.dv"), std::filesystem::path("/home/kid/.local/share/Game/gdt.dv"));
    EXPECT_EQ(folders.PrivateFile("savedata/slot1"),
              std::filesystem::path("/home/kid/.local/share/Game/savedata/slot1"));
    EXPECT_EQ(folders.PackagedFile("targets/kivets.xml"), std::filesystem::path("/opt/game/data/targets/kivets.xml"));
    // The last two resolve to the parent and to the folder itself, so neither names a file inside
    // it.
    for (const char* unsafe : {"", "/etc/passwd", "../gdt.dv", "savedata/../../x", "..", "a/.."}) {
        EXPECT_FALSE(folders.PrivateFile(unsafe)) << unsafe;
        EXPECT_FALSE(folders.PackagedFile(unsafe)) << unsafe;
    }
}

TEST(DataFoldersTest, PrivateFolderIsCreatedOnDemandOrTheReasonGiven) {
    testing::TempFolder temp;
    DataFolders folders("Game", temp.path());
    folders.SetPrivateFolder(temp / "share" / "Game");
    std::string error;
    EXPECT_TRUE(folders.EnsurePrivateFolder(&error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(temp / "share" / "Game"));

    // A regular file stands where a parent folder is needed, so creation must fail, and the
    // message has to name the path.
    testing::WriteText(temp / "blocked", "");
    folders.SetPrivateFolder(temp / "blocked" / "Game");
    EXPECT_FALSE(folders.EnsurePrivateFolder(&error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;

    // An empty path means there is no private folder: creation reports that, and lookups yield
    // nothing even for a valid name.
    folders.SetPrivateFolder({});
    EXPECT_FALSE(folders.EnsurePrivateFolder(&error));
    EXPECT_NE(error.find("no private data folder"), std::string::npos) << error;
    EXPECT_FALSE(folders.PrivateFile("gdt.dv"));
}

}  // namespace
}  // namespace engine
