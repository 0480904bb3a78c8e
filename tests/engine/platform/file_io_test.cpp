/*
 * Exercises the file helpers against a real temporary folder, so the results come from the actual
 * file system. Writes are checked from three sides: the returned bool and error text, the content
 * left at the target, and the folder listing, which would show a leftover temporary file. Reads
 * are checked for telling a missing file from one that exists but is refused. Two of the failures
 * are provoked by changing a process limit or folder permissions, which must be undone before the
 * test goes on.
 */
#include "engine/platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>

#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Widens text to the byte vector ReadFile returns; it copies by iterator, so zero bytes inside the
// string are kept.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(FileIoTest, WriteReplacesTheWholeFile) {
    TempFolder folder;
    const auto file = folder / "gdt.dv";
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(file, std::string(100000, 'a'), &error)) << error;
    // The length is given because a plain literal would end at the zero byte: 5 + 1 + 6 = 12.
    // Being far shorter than the 100000 bytes before it, this write would also show any old tail
    // left behind.
    ASSERT_TRUE(WriteFileAtomic(file, std::string("short\0binary", 12), &error)) << error;
    EXPECT_EQ(ReadFile(file, 1000), Bytes(std::string("short\0binary", 12)));
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view(), &error)) << error;
    // An empty file fits a limit of 0 and gives an empty vector, which is different from the empty
    // optional of a failed read.
    EXPECT_EQ(ReadFile(file, 0), std::vector<std::uint8_t>());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"gdt.dv"});
}

/// Each failure leaves the old content in place, answers false with a reason, and leaves no temporary file.
TEST(FileIoTest, FailedWriteKeepsTheOldContent) {
    // Read before any case runs, as both lambdas of the first case use it: one to derive the small
    // limit, the other to restore the old one.
    rlimit savedLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    struct Case {
        const char* name;
        // Set where root is not stopped by the arranged obstacle, so the case would see a
        // successful write and has to be skipped.
        bool rootBypasses;
        std::function<void(const TempFolder&)> arrange;
        std::function<void(const TempFolder&)> undo;
    };
    const Case cases[] = {
        {"the disk fills up mid-write", false,  // a file-size limit holds for root too
         [&](const TempFolder&) {
             // Going past the limit raises SIGXFSZ, which by default ends the process. With the
             // signal ignored, the write call fails instead and the error can be reported.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = savedLimit;
             // Just the soft limit is lowered; the hard limit stays, so a process without
             // privileges may raise it again in undo.
             small.rlim_cur = 4096;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         [&](const TempFolder&) {
             setrlimit(RLIMIT_FSIZE, &savedLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"the folder is read-only", true,
         [](const TempFolder& folder) {
             std::filesystem::permissions(folder.path(),
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         [](const TempFolder& folder) {
             std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootBypasses && ::geteuid() == 0) {
            std::cout << "[ skipped  ] " << c.name << ": root writes into read-only folders\n";
            continue;
        }
        TempFolder folder;
        const auto file = folder / "gdt.dv";
        WriteText(file, "old content");
        c.arrange(folder);
        std::string error;
        // 64 * 1024 = 65536 bytes, well past the 4096 byte limit, so the first case fails after
        // part of the data could already be written.
        const bool written = WriteFileAtomic(file, std::string(64 * 1024, 'n'), &error);
        // Undone before the checks, since the file-size limit holds for the whole process and
        // would also affect whatever the test run writes next. The result is kept in a variable
        // for that reason.
        c.undo(folder);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(folder.path().string()), std::string::npos) << error;
        EXPECT_EQ(ReadText(file), "old content");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"gdt.dv"});
    }
}

TEST(FileIoTest, ReplacingSomethingThatIsNotAFileFailsCleanly) {
    TempFolder folder;
    // A folder that is not empty stands at the target path, so a regular file cannot take its
    // place.
    std::filesystem::create_directories(folder / "gdt.dv" / "inside");
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(folder / "gdt.dv", "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "gdt.dv" / "inside"));
    // The listing is unchanged, so the temporary file was cleaned up even though the failure came
    // at the replacing step.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"gdt.dv"});

    // The parent folder is not created by the write; the caller has to make it first, for example
    // with EnsureFolder.
    EXPECT_FALSE(WriteFileAtomic(folder / "no-such-folder" / "gdt.dv", "new", &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST(FileIoTest, ReadFileTellsMissingFromUnreadable) {
    TempFolder folder;
    WriteText(folder / "ten", "0123456789");
    std::filesystem::create_directory(folder / "dir");
    struct Case {
        std::string name;
        std::size_t limit;
        bool read, missing;
    };
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9, not cut
    // short. A folder counts as unreadable, not as missing.
    const Case cases[] = {
        {"ten", 10, true, false},   {"ten", 100, true, false},    {"ten", 9, false, false},
        {"dir", 100, false, false}, {"absent", 100, false, true},
    };
    for (const auto& c : cases) {
        ReadFileError error;
        const auto bytes = ReadFile(folder / c.name, c.limit, &error);
        EXPECT_EQ(bytes.has_value(), c.read) << c.name << " " << c.limit;
        if (c.read) {
            EXPECT_EQ(*bytes, Bytes("0123456789"));
        } else {
            EXPECT_EQ(error.missing, c.missing) << c.name << ": " << error.message;
            EXPECT_NE(error.message.find(c.name), std::string::npos) << error.message;
        }
    }
}

TEST(FileIoTest, ReadFileRefusesAFifoWithoutWaitingOnIt) {
    TempFolder folder;
    const auto fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ReadFileError error;
    EXPECT_FALSE(ReadFile(fifo, 100, &error));  // with no writer, opening it for reading would block for ever
    EXPECT_FALSE(error.missing);
    EXPECT_NE(error.message.find("not a regular file"), std::string::npos) << error.message;
}

TEST(FileIoTest, RemoveStaleTemporariesTakesOnlyThoseOfTheFile) {
    TempFolder folder;
    const auto file = folder / "gdt.dv";
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("saved")));
    // A name matches when it is a dot, the file name, ".tmp-" and six characters. "short" has
    // five, ".gdt.dvx" belongs to another file, and "gdt.dv.tmp-a1B2c3" lacks the leading dot, so
    // these stay.
    for (const char* name : {".gdt.dv.tmp-a1B2c3", ".gdt.dv.tmp-zzzzzz", ".gdt.dv.tmp-short", ".gdt.dvx.tmp-a1B2c3",
                             "gdt.dv.tmp-a1B2c3", ".other.tmp-a1B2c3"})
        WriteText(folder / name, "left over");
    EXPECT_EQ(RemoveStaleTemporaries(file), 2u);
    for (const char* gone : {".gdt.dv.tmp-a1B2c3", ".gdt.dv.tmp-zzzzzz"})
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
    for (const char* kept : {".gdt.dv.tmp-short", ".gdt.dvx.tmp-a1B2c3", "gdt.dv.tmp-a1B2c3", ".other.tmp-a1B2c3"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    // The saved file itself must survive the cleaning.
    EXPECT_EQ(*ReadFile(file, 100), Bytes("saved"));
}

TEST(FileIoTest, EnsureFolderCreatesParentsOrSaysWhy) {
    TempFolder folder;
    std::string error;
    EXPECT_TRUE(EnsureFolder(folder / "a" / "b", &error)) << error;
    EXPECT_TRUE(EnsureFolder(folder / "a" / "b", &error)) << "an existing folder is fine";
    WriteText(folder / "file", "x");
    EXPECT_FALSE(EnsureFolder(folder / "file", &error));
    EXPECT_NE(error.find("file"), std::string::npos);
    // A regular file in the middle of the path cannot hold a subfolder, so this fails as well.
    EXPECT_FALSE(EnsureFolder(folder / "file" / "sub", &error));
}

}  // namespace
}  // namespace engine
