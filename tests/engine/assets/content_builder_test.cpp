/*
 * Checks the content builder through its two results: the report it returns and the files it
 * leaves in the output folder. Every test but the last starts from a ContentFixture, which writes
 * small source files; the test may then alter the source list or a file, build, and look at the
 * report or at the catalogue.json parsed back from disk. An edit to the list counts only once it
 * is written to the source folder, which is done just before each build. The last test builds the
 * game's own content and follows the names in its data files to the labels and assets they need.
 */
#include "engine/assets/content_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "engine/assets/sha256.h"
#include "engine/platform/file_io.h"
#include "tests/engine/assets/content_fixture.h"

namespace engine {
namespace {

using testing::ContentFixture;
using testing::TempFolder;
using testing::ReadText;
using testing::WriteText;

// Builds three times into the same output folder, so the later counts show what a build adds to
// the files already there.
TEST(ContentBuilderTest, WritesEachFileOnceUnderItsHashAndACatalogueThatReadsBack) {
    ContentFixture content;
    const ContentBuildReport report = content.Build();
    ASSERT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors.front());

    // Five distinct files; the template file shared by two labels is written once.
    EXPECT_EQ(report.fileCount, 5u);
    // The fixture lists six assets over five files, because "Crate" stands in both labels with the
    // same file. A digest that could not be taken becomes an empty string, so it fails the
    // comparison and an empty optional is never read.
    for (const CatalogueLabel& label : report.manifest.labels) {
        for (const CatalogueEntry& entry : label.assets) {
            SCOPED_TRACE(label.label + "/" + entry.name);
            const auto path = content.built / entry.file;
            EXPECT_EQ(Sha256::HexOfFile(path).value_or(""), entry.sha256);
            EXPECT_EQ(std::filesystem::file_size(path), entry.size);
        }
    }
    // Parses the text on disk and not the manifest in the report, so the checks below also cover
    // how the catalogue is written. The two ASSERTs guard the dereference and the indexing that
    // follow.
    std::string error;
    const auto read = CatalogueManifest::Parse(ReadText(content.built / "catalogue.json"), &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->labels.size(), 2u);
    // The indexes rely on the catalogue keeping the order of the source list: in "Menu", 1 is
    // "Data" and 2 is "Crate".
    EXPECT_EQ(read->labels[0].assets[1].typeName, "TestRecord");
    EXPECT_EQ(read->labels[0].assets[2].templateName, "Crate");
    EXPECT_EQ(read->catalogueVersion, report.manifest.catalogueVersion);

    // Building again changes nothing; changing a file changes the version and adds a new file.
    const ContentBuildReport again = content.Build();
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.filesWritten, 0u);
    EXPECT_EQ(again.manifest.catalogueVersion, report.manifest.catalogueVersion);
    // Only the digit differs from the fixture's record (7 becomes 8), which is enough for a new
    // hash and so one new file; the other four are already in the folder.
    WriteText(content.source / "data" / "record.json", R"({"value": 8})");
    const ContentBuildReport changed = content.Build();
    ASSERT_TRUE(changed.ok);
    EXPECT_EQ(changed.filesWritten, 1u);
    EXPECT_NE(changed.manifest.catalogueVersion, report.manifest.catalogueVersion);
}

// Each case breaks a valid fixture in one way, so the first error reported must be the one that
// names that fault.
TEST(ContentBuilderTest, FaultsOfTheSourceListAreEachReportedAndNothingIsWritten) {
    struct Case {
        const char* name;
        // Gets the list still in memory and the source folder already on disk. Both kinds of edit
        // reach the builder: Build writes the list afterwards and leaves the other source files
        // alone.
        std::function<void(nlohmann::json&, const std::filesystem::path&)> spoil;
        // A part of the first error's text, not the whole of it.
        const char* message;
    };
    // In the list, labels 0 and 1 are "Menu" and "Level", and the assets of "Menu" are 0 "Pic", 1
    // "Data", 2 "Crate" and 3 "Beep". A case keeps the rest valid so that no other fault comes
    // first: the wrong extension points at a file that exists, and the misspelt member is added
    // beside the correct one.
    const Case cases[] = {
        {"unknown kind", [](auto& l, auto&) { l["labels"][0]["assets"][0]["kind"] = "video"; },
         "label \"Menu\", asset \"Pic\": unknown kind \"video\""},
        {"missing file", [](auto& l, auto&) { l["labels"][0]["assets"][1]["file"] = "data/none.json"; },
         "the file \"data/none.json\" does not exist"},
        {"duplicate label", [](auto& l, auto&) { l["labels"][1]["label"] = "Menu"; },
         "label \"Menu\": appears twice (labels 1 and 2)"},
        {"duplicate name in a label", [](auto& l, auto&) { l["labels"][0]["assets"][1]["name"] = "Pic"; },
         "asset \"Pic\": the name appears twice in the label"},
        {"path leaving the folder", [](auto& l, auto&) { l["labels"][0]["assets"][1]["file"] = "../secret.json"; },
         "is not a path inside the content folder"},
        {"absolute path", [](auto& l, auto&) { l["labels"][0]["assets"][1]["file"] = "/etc/passwd.json"; },
         "is not a path inside the content folder"},
        {"wrong extension", [](auto& l, auto&) { l["labels"][0]["assets"][0]["file"] = "data/record.json"; },
         "of a texture asset must end in .png"},
        {"template without a name", [](auto& l, auto&) { l["labels"][0]["assets"][2].erase("template"); },
         "asset \"Crate\": needs a \"template\" name"},
        {"misspelt member", [](auto& l, auto&) { l["labels"][0]["assets"][2]["tempalte"] = "Crate"; },
         "unknown member \"tempalte\""},
        {"picture that does not decode",
         [](auto&, const std::filesystem::path& source) { WriteText(source / "pics" / "menu.png", "not a picture"); },
         "\"pics/menu.png\" is not a usable PNG picture"},
        {"data that is not JSON",
         [](auto&, const std::filesystem::path& source) {
             WriteText(source / "data" / "record.json", "{\n  \"value\": 7,\n  broken\n}");
         },
         "\"data/record.json\" is not valid JSON at line 3, column 3: "},
        {"sound that is not a WAV",
         [](auto&, const std::filesystem::path& source) { WriteText(source / "data" / "beep.wav", "ID3 tag"); },
         "is not a RIFF/WAVE sound"},
        {"no labels array", [](auto& l, auto&) { l.erase("labels"); }, "has no \"labels\" array"},
    };
    // A new fixture for each case keeps one case's damage out of the next, and gives each an
    // output folder where no earlier build could have left a catalogue.json.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFixture content;
        c.spoil(content.list, content.source);
        const ContentBuildReport report = content.Build();
        EXPECT_FALSE(report.ok);
        // Must stop the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(report.errors.empty());
        EXPECT_NE(report.errors.front().find(c.message), std::string::npos) << report.errors.front();
        EXPECT_FALSE(std::filesystem::exists(content.built / "catalogue.json"));
    }

    // Every fault is told, not only the first.
    ContentFixture content;
    // The two faults lie in different labels, so the count of 2 shows that checking goes on past
    // the first bad asset and past its label.
    content.list["labels"][0]["assets"][0]["kind"] = "mesh";
    content.list["labels"][1]["assets"][0]["file"] = "pics/none.png";
    EXPECT_EQ(content.Build().errors.size(), 2u);
}

TEST(ContentBuilderTest, BinaryFilesAreCheckedByTheValidatorOfTheirFormat) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the valid case holds a zero byte. Its length
        // of 6 is passed explicitly; without it the text would end after "TDB", at 3 bytes.
        std::string bytes;
        std::function<void(nlohmann::json&)> spoil;
        const char* message;  ///< Empty: the build succeeds.
    };
    // The last two cases use bytes the validator accepts, so what fails there is the missing type
    // or the extension.
    const Case cases[] = {
        {"a file of its format", std::string("TDB\0\x01\xff", 6), [](auto&) {}, ""},
        {"a file its validator refuses", "XYZ", [](auto&) {},
         "asset \"Targets\": the file \"ar/targets.bin\" is not a valid TestDatabase: no TDB header"},
        {"no format named", "TDB", [](auto& a) { a.erase("type"); }, "a binary asset needs a \"type\""},
        {"another extension", "TDB", [](auto& a) { a["file"] = "ar/targets.vxt"; }, "must end in .bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFixture content;
        std::filesystem::create_directories(content.source / "ar");
        WriteText(content.source / "ar" / "targets.bin", c.bytes);
        // The same bytes under the other extension, so that case fails for its extension and not
        // for a missing file.
        WriteText(content.source / "ar" / "targets.vxt", c.bytes);
        nlohmann::json asset = {{"name", "Targets"}, {"kind", "binary"}, {"type", "TestDatabase"},
                                {"file", "ar/targets.bin"}};
        // Has to come before push_back, which stores a copy in the list.
        c.spoil(asset);
        content.list["labels"][1]["assets"].push_back(asset);
        // Writes the list and calls BuildContent directly, because the fixture's Build sets no
        // validators.
        WriteText(content.source / "catalogue.json", content.list.dump(2));
        ContentBuildOptions options;
        options.sourceFolder = content.source;
        options.outFolder = content.built;
        // The key matches the asset's "type". An empty result accepts the bytes; other text is the
        // reason, which ends the error message, as in "is not a valid TestDatabase: no TDB
        // header".
        options.dataValidators["TestDatabase"] = [](std::string_view bytes) -> std::string {
            return bytes.starts_with("TDB") ? "" : "no TDB header";
        };
        const ContentBuildReport report = BuildContent(options);
        // Tests the first character, which is the terminating zero for an empty message: that case
        // goes on to the checks of a successful build.
        if (*c.message) {
            EXPECT_FALSE(report.ok);
            ASSERT_FALSE(report.errors.empty());
            EXPECT_NE(report.errors.front().find(c.message), std::string::npos) << report.errors.front();
            continue;
        }
        ASSERT_TRUE(report.ok) << report.errors.front();
        std::string error;
        const auto read = CatalogueManifest::Parse(ReadText(content.built / "catalogue.json"), &error);
        ASSERT_TRUE(read) << error;
        // The asset was appended to "Level", so it is the last one there.
        const CatalogueEntry& entry = read->labels[1].assets.back();
        EXPECT_EQ(entry.kind, AssetKind::Binary);
        EXPECT_EQ(entry.typeName, "TestDatabase");
        // Six bytes for this case; a reader that stopped at the zero byte would give three.
        EXPECT_EQ(entry.size, c.bytes.size());
        EXPECT_EQ(entry.file, Sha256::HexOf(c.bytes) + ".bin");
        EXPECT_EQ(ReadText(content.built / entry.file), c.bytes);
    }
}

TEST(ContentBuilderTest, BuiltCatalogueRefusesFilesNotNamedByTheirHash) {
    ContentFixture content;
    ASSERT_TRUE(content.Build().ok);
    auto json = nlohmann::json::parse(ReadText(content.built / "catalogue.json"));
    const std::string hash = json["labels"][0]["assets"][0]["sha256"];
    // Each name is wrong in one respect only: the right hash behind a folder step, the right hash
    // with an extension that does not fit a texture, and a name of the right length (64 hex
    // digits) that differs from the entry's sha256.
    const std::pair<const char*, std::string> cases[] = {
        {"a path", "../" + hash + ".png"},
        {"another extension", hash + ".json"},
        {"another hash", std::string(64, 'a') + ".png"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        // Replaces the name set by the case before, so the document needs no restoring between
        // cases.
        json["labels"][0]["assets"][0]["file"] = file;
        std::string error;
        EXPECT_FALSE(CatalogueManifest::Parse(json.dump(), &error));
        EXPECT_NE(error.find("is not named by its hash and kind"), std::string::npos) << error;
    }
}

/// The labels a scene change asks for: the scenes' own groups and the groups each selectable robot brings.
TEST(ContentBuilderTest, TheGameContentHoldsEveryLabelTheScenesLoad) {
    TempFolder built;
    ContentBuildOptions options;
    options.sourceFolder = VEXOR_CONTENT_DIR;
    options.outFolder = built.path();
    const ContentBuildReport report = BuildContent(options);
    ASSERT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors.front());
    // Points into the report's manifest, so the report must stay alive and unchanged while the map
    // is used.
    std::map<std::string, const CatalogueLabel*> labels;
    for (const CatalogueLabel& label : report.manifest.labels) labels[label.label] = &label;

    const char* sceneLabels[] = {
        "MainMenu_Scene",       "Vexor3D_Pose",          "ScanKivets_Scene",       "FunZone_Scene",
        "ScanPoster_Scene",     "VexorCoreGame_Level1",  "VexorCoreGame_Level2",   "VexorCoreGame_Level3",
        "Vexor3D_RacingCar",    "VexorMiniGame_CityRace", "VexorMiniGame_Colloseum", "VexorMiniGame_AcrobaticRace",
        "Vexor_Frames",
    };
    for (const char* label : sceneLabels) EXPECT_TRUE(labels.contains(label)) << label;

    // Each selectable robot: its model, its pose, its frame picture ("_0" for several poses), its large picture,
    // each a label holding the one asset of that name.
    const auto order = nlohmann::json::parse(ReadText(std::filesystem::path(VEXOR_CONTENT_DIR) / "data/kivet_order.json"));
    const auto gameData = nlohmann::json::parse(ReadText(std::filesystem::path(VEXOR_CONTENT_DIR) / "data/game_data.json"));
    std::map<std::string, int> poses;
    for (const auto& c : gameData["characterDatas"]) poses[c["charCID"]] = c["charPackagePose"];
    for (const std::string cid : order["robots"]) {
        // A robot with 3 poses needs "FRAME_<cid>_0", one with a single pose "FRAME_<cid>". One
        // absent from the game data reads as 0 poses, and also gets the plain name.
        const std::string frame = poses[cid] > 1 ? "FRAME_" + cid + "_0" : "FRAME_" + cid;
        for (const std::string& label : {cid, cid + "_POSE", frame, "DETAIL_" + cid}) {
            SCOPED_TRACE(label);
            // Stops before labels[label], which would insert a null pointer for an unknown label
            // and then follow it.
            ASSERT_TRUE(labels.contains(label));
            ASSERT_EQ(labels[label]->assets.size(), 1u);
            EXPECT_EQ(labels[label]->assets[0].name, label);
        }
    }

    // The data assets the menu reads, and the layout of each city map with every template it places at hand.
    std::set<std::string> menu;
    for (const auto& a : labels["MainMenu_Scene"]->assets) menu.insert(a.name);
    for (const char* key : {"GameData", "ServerMessageData", "LeaderboardMessageData"}) EXPECT_TRUE(menu.contains(key));
    for (const char* scene : {"VexorCoreGame_Level1", "VexorCoreGame_Level2", "VexorCoreGame_Level3",
                              "VexorMiniGame_Colloseum"}) {
        SCOPED_TRACE(scene);
        std::map<std::string, const CatalogueEntry*> assets;
        for (const auto& a : labels[scene]->assets) assets[a.name] = &a;
        ASSERT_TRUE(assets.contains(std::string(scene) + "_MapData"));
        // The entry's file is the hashed name in the output folder, so this reads the layout as
        // built, not its source.
        const auto layout = nlohmann::json::parse(ReadText(built.path() / assets[std::string(scene) + "_MapData"]->file));
        int altars = 0;
        for (const auto& item : layout["stageMap"]) {
            // The template is looked up among the assets of the same label, so one in another
            // label does not count.
            EXPECT_TRUE(assets.contains(item["templateKey"])) << item["templateKey"];
            // The comparison adds 1 for an altar and 0 for any other item.
            altars += item["objectName"] == "BossAltar";
        }
        EXPECT_GE(altars, 4);
    }
}

}  // namespace
}  // namespace engine
