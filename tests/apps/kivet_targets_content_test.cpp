// The Kivet target database the content ships: the one the card library prints now, named by the catalogue for
// both scan scenes, and recognising a printed card and the poster.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/vexor/demo_camera.h"
#include "engine/ar/image_tracker.h"
#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"
#include "tools/kivet_cards/kivet_card.h"

namespace {

using namespace engine::ar;

const std::filesystem::path kContent = VEXOR_CONTENT_DIR;
// Relative to the content folder, and also the exact text the catalogue must give as the asset's
// file.
constexpr const char* kDatabaseFile = "ar/kivet_targets.bin";
constexpr const char* kMend = "; run `python3 tools/make_placeholders.py` after building, and commit content/";

// A file that cannot be opened gives an empty string, which the check for a missing database
// relies on.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KivetTargetsContent, TheShippedDatabaseIsTheOneTheCardsPrintNow) {
    std::vector<vexor::cards::CardEntry> cards;
    std::string error;
    ASSERT_TRUE(vexor::cards::ReadCardList(kContent.string(), cards, error)) << error;
    TargetDatabase rebuilt;
    // Each printed picture goes straight into the new database under its id. `AddPicture` reports
    // through the returned bool and the captured `error`, which the assertion prints.
    ASSERT_TRUE(vexor::cards::PrintAll(cards, [&](const std::string& id, const CameraFrame& picture) {
        return rebuilt.AddPicture(id, picture, error);
    })) << error;
    // The process id keeps test processes running side by side from writing the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vexor_kivet_targets_" + std::to_string(::getpid()) + ".bin");
    ASSERT_TRUE(rebuilt.Save(file.string(), error)) << error;
    const std::string fresh = ReadBytes(file);
    std::filesystem::remove(file);

    const std::string shipped = ReadBytes(kContent / kDatabaseFile);
    // Checked before the comparison, so that a missing file is reported as missing and not as
    // stale.
    ASSERT_FALSE(shipped.empty()) << "content/" << kDatabaseFile << " is missing" << kMend;
    // Byte for byte: the features come from fixed parameters and the file holds no time, so only a change of the
    // cards, of their list or of the feature recipe changes it.
    EXPECT_TRUE(shipped == fresh) << "content/" << kDatabaseFile << " is stale: the card library now prints another "
                                  << "database (" << fresh.size() << " bytes; the shipped one has " << shipped.size()
                                  << ")" << kMend;
    EXPECT_EQ(CheckTargetDatabase(shipped), "");
    TargetDatabase loaded;
    ASSERT_TRUE(loaded.LoadBytes(shipped, kDatabaseFile, error)) << error;
    // The database holds one target more than the card list: 20 listed cards would give 21.
    EXPECT_EQ(loaded.Size(), cards.size() + 1);
}

TEST(KivetTargetsContent, BothScanScenesLoadItWithTheirAssetGroups) {
    const auto list = nlohmann::json::parse(ReadBytes(kContent / "catalogue.json"));
    for (const char* scene : {"ScanKivets_Scene", "ScanPoster_Scene"}) {
        SCOPED_TRACE(scene);
        // Starts afresh for each scene, so an entry under one cannot stand in for the other.
        // Within a scene a single asset must match in name, kind, type and file together.
        bool listed = false;
        for (const auto& label : list["labels"]) {
            if (label["label"] != scene) continue;
            for (const auto& asset : label["assets"])
                listed = listed || (asset["name"] == "KivetTargets" && asset["kind"] == "binary" &&
                                    asset["type"] == kTargetDatabaseType && asset["file"] == kDatabaseFile);
        }
        EXPECT_TRUE(listed);
    }
}

TEST(KivetTargetsContent, TheShippedDatabaseRecognisesTheDemoCardAndThePoster) {
    TargetDatabase database;
    std::string error;
    ASSERT_TRUE(database.Load((kContent / kDatabaseFile).string(), error)) << error;
    std::vector<vexor::cards::CardEntry> cards;
    ASSERT_TRUE(vexor::cards::ReadCardList(kContent.string(), cards, error)) << error;
    // The card is drawn with its name, which is looked up in the shipped list by id. An id that is
    // not listed leaves this empty and stops the test before anything is drawn.
    std::string demoName;
    for (const auto& card : cards)
        if (card.id == vexor::app::kDemoCardId) demoName = card.name;
    ASSERT_FALSE(demoName.empty());

    const CameraFrame room = GenerateBackground(8, 640, 480);
    const struct {
        std::string id;
        CameraFrame picture;
    } shown[] = {{vexor::app::kDemoCardId, vexor::cards::MakeKivetCard(vexor::app::kDemoCardId, demoName)},
                 {vexor::cards::kPosterId, vexor::cards::MakePoster()}};
    for (const auto& [id, picture] : shown) {
        SCOPED_TRACE(id);
        // A new tracker for each picture, so that no target followed in the first round is still
        // there in the second.
        ImageTracker tracker;
        tracker.AddDatabase(database);
        tracker.Start();
        // The empty room must give no target first; the hit that follows then comes from the
        // picture and not from the background.
        EXPECT_TRUE(tracker.Process(room).targets.empty());
        // Height over width, as the view's corners expect; the casts keep the division from being
        // done in integers.
        const float aspect = float(picture.height) / float(picture.width);
        const TrackingState state =
            tracker.Process(RenderView(picture, ViewCorners(640, 480, aspect, 0.55f, 15, 20, {320, 240}), room));
        // Exactly one target, so neither a miss nor an extra card passes, and the element read
        // next exists.
        ASSERT_EQ(state.targets.size(), 1u);
        EXPECT_EQ(state.targets[0].name, id);
    }
}

}  // namespace
