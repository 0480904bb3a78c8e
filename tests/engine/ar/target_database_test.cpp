/*
 * Covers the database of pictures that the image tracker recognises: adding pictures, saving,
 * loading and refusing bad input. Tests build databases from generated pictures, write them to
 * temporary files and either read them back or damage the bytes first. Two rules run through them:
 * a failed call leaves the database as it was and explains itself in error, and equal pictures
 * give equal bytes. The damage is done at fixed byte offsets, so a change of the file layout has
 * to be followed here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"

namespace {

using namespace engine::ar;

// The running test's name is part of the file name, so tests do not overwrite each other's files.
// The caller removes the file.
std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vexor_tdb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + name))
        .string();
}

TEST(TargetDatabase, SavedDatabaseReadsBackTheSameTargets) {
    TargetDatabase db;
    std::string error;
    ASSERT_TRUE(db.AddPicture("VXR_A", GeneratePatternPicture(1, 300, 420, "VXR_A"), error)) << error;
    ASSERT_TRUE(db.AddPicture("CHR_B", GeneratePatternPicture(2, 300, 420, "CHR_B"), error)) << error;
    const std::string path = TempFile(".vxt");
    ASSERT_TRUE(db.Save(path, error)) << error;
    TargetDatabase loaded;
    ASSERT_TRUE(loaded.Load(path, error)) << error;
    const auto a = db.Targets(), b = loaded.Targets();
    ASSERT_EQ(b.size(), 2u);
    // Entries are compared by index, so loading must keep the order in which the pictures were
    // added.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].width, b[i].width);
        EXPECT_EQ(a[i].height, b[i].height);
        EXPECT_EQ(a[i].features, b[i].features);
        // The floor keeps two databases without features from passing as equal.
        EXPECT_GT(b[i].features, 40u);
    }
    std::filesystem::remove(path);
}

TEST(TargetDatabase, RejectsBadPicturesAndNames) {
    TargetDatabase db;
    std::string error;
    // An even grey has no edges or corners to take features from, so the picture is refused
    // although its size and buffer are right.
    CameraFrame flat{200, 200, std::vector<std::uint8_t>(200 * 200 * 3, 128), 0};
    EXPECT_FALSE(db.AddPicture("FLAT", flat, error));
    EXPECT_NE(error.find("too little texture"), std::string::npos) << error;
    // The same picture is accepted on the next line under the name "ONE", so the empty name alone
    // is the reason for this refusal.
    EXPECT_FALSE(db.AddPicture("", GeneratePatternPicture(3, 200, 200, ""), error));
    ASSERT_TRUE(db.AddPicture("ONE", GeneratePatternPicture(3, 200, 200, ""), error)) << error;
    // The picture differs from the first one; it is the name that may not occur twice.
    EXPECT_FALSE(db.AddPicture("ONE", GeneratePatternPicture(4, 200, 200, ""), error));
    EXPECT_NE(error.find("already"), std::string::npos);
    EXPECT_FALSE(db.AddPictureFile("X", TempFile("missing.png"), error));
    // Four calls failed and one succeeded, so none of the failures left a target behind.
    EXPECT_EQ(db.Size(), 1u);
}

TEST(TargetDatabase, AMalformedFileLeavesTheLoadedDatabaseAlone) {
    TargetDatabase good;
    std::string error;
    ASSERT_TRUE(good.AddPicture("KEEP", GeneratePatternPicture(5, 300, 300, ""), error));
    const std::string path = TempFile(".vxt");
    ASSERT_TRUE(good.Save(path, error));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    const std::string bad = TempFile("bad.vxt");
    // In turn: an empty file, the first letters alone, half a file, one byte too many, and four
    // bytes at offset 12 replaced by the largest positive 32-bit number in little-endian order.
    const std::vector<std::string> cases{"", "VXTDB", bytes.substr(0, bytes.size() / 2), bytes + "x",
                                         std::string(bytes).replace(12, 4, "\xff\xff\xff\x7f")};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The unnamed stream is closed at the end of the statement, so the bytes are on disk
        // before Load opens the file.
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << cases[i];
        TargetDatabase db;
        // The good file is loaded first, into the same object. A Load that cleared the targets
        // before it had checked the new file would fail the size check below.
        ASSERT_TRUE(db.Load(path, error));
        EXPECT_FALSE(db.Load(bad, error)) << "case " << i;
        EXPECT_NE(error.find("not a valid target database"), std::string::npos) << i << ": " << error;
        ASSERT_EQ(db.Size(), 1u) << i;
        EXPECT_EQ(db.Targets()[0].name, "KEEP");
    }
    // A file cut short says so; a whole file with something wrong in it says what.
    const std::pair<std::string, const char*> reasons[] = {
        {bytes.substr(0, bytes.size() - 1), "truncated"},
        {bytes.substr(0, 20), "truncated"},
        {bytes + "x", "bytes after the last target"},
        {std::string(bytes).replace(0, 5, "PNG\r\n"), "no target database header"},
    };
    // LoadBytes takes the name "kivets" for its messages, as there is no path to quote.
    // CheckTargetDatabase judges the same bytes without a database and returns the reason, or an
    // empty string when they are valid.
    for (const auto& [text, reason] : reasons) {
        EXPECT_FALSE(TargetDatabase().LoadBytes(text, "kivets", error));
        EXPECT_NE(error.find("target database kivets is not a valid target database"), std::string::npos) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_NE(CheckTargetDatabase(text), "");
    }
    EXPECT_EQ(CheckTargetDatabase(bytes), "");
    // A database of an older feature recipe is refused as stale, with the way to mend it.
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << std::string(bytes).replace(7, 1, "\x01");
    // The byte at offset 7 is the one difference from the good file, and it must lead to the
    // message about rebuilding, not to the general one about an invalid file.
    EXPECT_FALSE(TargetDatabase().Load(bad, error));
    EXPECT_NE(error.find("is stale"), std::string::npos) << error;
    EXPECT_NE(error.find("rebuild it"), std::string::npos) << error;
    EXPECT_FALSE(TargetDatabase().Load(TempFile("none.vxt"), error));
    std::filesystem::remove(path);
    std::filesystem::remove(bad);
}

TEST(TargetDatabase, TheSamePicturesAlwaysMakeTheSameBytes) {
    // Shipped databases are rebuilt by the content build; equal pictures must give an unchanged file.
    std::vector<std::string> files;
    // Both rounds start from an empty database, so anything that varies between runs of the same
    // steps, such as a time or an unseeded random number, would show as a difference.
    for (int build = 0; build < 2; ++build) {
        TargetDatabase db;
        std::string error;
        ASSERT_TRUE(db.AddPicture("VXR_A", GeneratePatternPicture(7, 300, 420, "VXR_A"), error)) << error;
        // The second picture is larger and lies on its side, so the check does not rest on one
        // size or shape.
        ASSERT_TRUE(db.AddPicture("POSTER", GeneratePatternPicture(8, 840, 600, "POSTER"), error)) << error;
        const std::string path = TempFile(std::to_string(build) + ".vxt");
        ASSERT_TRUE(db.Save(path, error)) << error;
        std::ifstream in(path, std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    EXPECT_EQ(files[0], files[1]);
    // Read back and written again, it is the same file too.
    TargetDatabase loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadBytes(files[0], "first", error)) << error;
    const std::string path = TempFile("again.vxt");
    ASSERT_TRUE(loaded.Save(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    // Saving what was loaded must give the original bytes, which shows that loading loses nothing
    // the file holds.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), files[0]);
    std::filesystem::remove(path);
}

TEST(TargetDatabase, NamesTargetsAfterTheFileStem) {
    EXPECT_EQ(TargetNameFromPath("/cards/VXR_BLAZE.png"), "VXR_BLAZE");
    // Only the last extension is cut off, so a dot inside the name stays.
    EXPECT_EQ(TargetNameFromPath("poster.v2.jpg"), "poster.v2");
}

}  // namespace
