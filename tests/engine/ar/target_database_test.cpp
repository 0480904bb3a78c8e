#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"

namespace {

using namespace engine::ar;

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
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].width, b[i].width);
        EXPECT_EQ(a[i].height, b[i].height);
        EXPECT_EQ(a[i].features, b[i].features);
        EXPECT_GT(b[i].features, 40u);
    }
    std::filesystem::remove(path);
}

TEST(TargetDatabase, RejectsBadPicturesAndNames) {
    TargetDatabase db;
    std::string error;
    CameraFrame flat{200, 200, std::vector<std::uint8_t>(200 * 200 * 3, 128), 0};
    EXPECT_FALSE(db.AddPicture("FLAT", flat, error));
    EXPECT_NE(error.find("too little texture"), std::string::npos) << error;
    EXPECT_FALSE(db.AddPicture("", GeneratePatternPicture(3, 200, 200, ""), error));
    ASSERT_TRUE(db.AddPicture("ONE", GeneratePatternPicture(3, 200, 200, ""), error)) << error;
    EXPECT_FALSE(db.AddPicture("ONE", GeneratePatternPicture(4, 200, 200, ""), error));
    EXPECT_NE(error.find("already"), std::string::npos);
    EXPECT_FALSE(db.AddPictureFile("X", TempFile("missing.png"), error));
    EXPECT_EQ(db.Size(), 1u);
}

TEST(TargetDatabase, AMalformedFileLeavesTheLoadedDatabaseAlone) {
    TargetDatabase good;
    std::string error;
    ASSERT_TRUE(good.AddPicture("KEEP", GeneratePatternPicture(5, 300, 300, ""), error));
    const std::string path = TempFile(".vxt");
    ASSERT_TRUE(good.Save(path, error));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    const std::string bad = TempFile("bad.vxt");
    const std::vector<std::string> cases{"", "VXTDB", bytes.substr(0, bytes.size() / 2), bytes + "x",
                                         std::string(bytes).replace(12, 4, "\xff\xff\xff\x7f")};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << cases[i];
        TargetDatabase db;
        ASSERT_TRUE(db.Load(path, error));
        EXPECT_FALSE(db.Load(bad, error)) << "case " << i;
        EXPECT_NE(error.find("not a valid target database"), std::string::npos) << i << ": " << error;
        ASSERT_EQ(db.Size(), 1u) << i;
        EXPECT_EQ(db.Targets()[0].name, "KEEP");
    }
    // A database of an older feature recipe is refused as stale, with the way to mend it.
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << std::string(bytes).replace(7, 1, "\x01");
    EXPECT_FALSE(TargetDatabase().Load(bad, error));
    EXPECT_NE(error.find("is stale"), std::string::npos) << error;
    EXPECT_NE(error.find("rebuild it"), std::string::npos) << error;
    EXPECT_FALSE(TargetDatabase().Load(TempFile("none.vxt"), error));
    std::filesystem::remove(path);
    std::filesystem::remove(bad);
}

TEST(TargetDatabase, NamesTargetsAfterTheFileStem) {
    EXPECT_EQ(TargetNameFromPath("/cards/VXR_BLAZE.png"), "VXR_BLAZE");
    EXPECT_EQ(TargetNameFromPath("poster.v2.jpg"), "poster.v2");
}

}  // namespace
