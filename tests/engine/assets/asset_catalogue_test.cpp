/*
 * Drives the asset catalogue from size query to download, load, instantiation and release, against
 * content built by the shared fixture. Requests return operation objects that finish while the
 * runtime is stepped, so a test starts one, runs it to its end and then reads the result or the
 * error. Files pass from the content folder through a cache, where size and hash are checked, and
 * loaded assets are shared and counted by reference. Much of the file damages one of these stages
 * and checks that the failure is named and nothing is left behind. The last tests slow the reading
 * down to look at a download in mid-flight.
 */
#include "engine/assets/asset_catalogue.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/sha256.h"
#include "engine/core/game_object.h"
#include "engine/core/template_instance.h"
#include "tests/engine/assets/catalogue_fixture.h"

namespace engine {
namespace {

using testing::CatalogueFixture;
using testing::ReadText;
using testing::WriteText;

/// Overwrites a file with different bytes of the same length.
void Tamper(const std::filesystem::path& path) {
    std::string bytes = ReadText(path);
    // A fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_FALSE(bytes.empty());
    // XOR with a non-zero value is sure to change the byte, whatever it was. The length stays, so
    // a size check would not notice and the hash has to.
    bytes[bytes.size() / 2] ^= 0x55;
    WriteText(path, bytes);
}

// Lists the names that start with a dot, the form used for files still being fetched. It does not
// look into subfolders.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (item.path().filename().string().starts_with(".")) names.push_back(item.path().filename().string());
    return names;
}

using AssetCatalogueTest = CatalogueFixture;

TEST_F(AssetCatalogueTest, DownloadFillsTheCacheAndTheLabelLoadsAssetByAsset) {
    Open();
    EXPECT_EQ(catalogue->Labels(), (std::vector<std::string>{"Menu", "Level"}));

    auto size = catalogue->GetDownloadSize("Menu");
    EXPECT_FALSE(size->IsDone());  // never inside the call
    // Run returning true means that the operation ended, not that it worked: tests below expect
    // true from it for operations that fail. Success needs its own check.
    ASSERT_TRUE(Run(size));
    ASSERT_TRUE(size->Succeeded()) << size->error();
    std::uint64_t expected = 0;
    // labels[0] is "Menu". The manifest of the build report lists labels and assets in the order
    // the catalogue gives them back, so the tests index into it.
    for (const auto& entry : report.manifest.labels[0].assets) expected += entry.size;
    EXPECT_EQ(size->bytes(), expected);

    auto download = catalogue->DownloadDependencies("Menu");
    ASSERT_TRUE(Run(download));
    ASSERT_TRUE(download->Succeeded()) << download->error();
    EXPECT_EQ(download->progress(), 1.0f);
    EXPECT_EQ(download->downloadedBytes(), expected);

    auto again = catalogue->GetDownloadSize("Menu");
    ASSERT_TRUE(Run(again));
    // Everything is in the cache now, so nothing remains to be downloaded. The size counts what is
    // missing, not what the label holds.
    EXPECT_EQ(again->bytes(), 0u);
    // "Level" shares the template file with "Menu": only its own picture is missing.
    auto level = catalogue->GetDownloadSize("Level");
    ASSERT_TRUE(Run(level));
    EXPECT_EQ(level->bytes(), report.manifest.labels[1].assets[0].size);

    std::vector<std::string> calledBack;
    auto load = catalogue->LoadAssets("Menu", [&](const std::string& name, const Asset& asset) {
        EXPECT_TRUE(asset.valid());
        calledBack.push_back(name);
    });
    ASSERT_TRUE(Run(load));
    ASSERT_TRUE(load->Succeeded()) << load->error();
    // The callback follows the order of the manifest, and the asset list below is indexed in the
    // same order.
    EXPECT_EQ(calledBack, (std::vector<std::string>{"Pic", "Data", "Crate", "Beep"}));
    ASSERT_EQ(load->assets().size(), 4u);

    const Texture* picture = load->assets()[0].asset.As<Texture>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name, "Pic");
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    // Four bytes per pixel, so a 3 by 2 picture has 24.
    EXPECT_EQ(picture->rgba.size(), 3u * 2 * 4);
    const DataAsset* data = load->assets()[1].asset.As<DataAsset>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->typeName, "TestRecord");
    // No decoder is registered for this type, so the JSON text is handed over unchanged, down to
    // its spacing.
    EXPECT_EQ(data->json, R"({"value": 7})");
    const ObjectTemplate* crate = load->assets()[2].asset.As<ObjectTemplate>();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->templateName, "Crate");
    const AudioFile* beep = load->assets()[3].asset.As<AudioFile>();
    ASSERT_NE(beep, nullptr);
    // A sound is handed out as a path to a file. Hashing that file shows that it is the one the
    // manifest describes; an unreadable file gives an empty string, which fails the comparison.
    EXPECT_EQ(Sha256::HexOfFile(beep->path).value_or(""), report.manifest.labels[0].assets[3].sha256);
}

TEST_F(AssetCatalogueTest, ALoadFetchesWhatTheCacheLacks) {
    Open();
    // Nothing was downloaded beforehand. The size query afterwards shows that the load put the
    // files into the cache and did not only read them.
    auto load = catalogue->LoadAssets("Level");
    ASSERT_TRUE(Run(load));
    ASSERT_TRUE(load->Succeeded()) << load->error();
    auto size = catalogue->GetDownloadSize("Level");
    ASSERT_TRUE(Run(size));
    EXPECT_EQ(size->bytes(), 0u);
}

TEST_F(AssetCatalogueTest, UnknownLabelsAndKeysFailClearly) {
    Open();
    const std::string label = "no loaded catalogue has the label \"Nowhere\"";
    // The three operations have different types and are held through their common base, which is
    // enough to run them and to read the error.
    std::vector<std::shared_ptr<AssetOperation>> ops = {
        catalogue->GetDownloadSize("Nowhere"), catalogue->DownloadDependencies("Nowhere"),
        catalogue->LoadAssets("Nowhere")};
    for (auto& op : ops) {
        ASSERT_TRUE(Run(op));
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->error().find(label), std::string::npos) << op->error();
    }
    // Looking up a single asset reports an unknown name differently from an unknown label.
    auto asset = catalogue->LoadAsset("Nothing");
    ASSERT_TRUE(Run(asset));
    EXPECT_NE(asset->error().find("no loaded catalogue has an asset named \"Nothing\""), std::string::npos);
    EXPECT_FALSE(catalogue->IsValidKey("Nothing"));
    EXPECT_FALSE(catalogue->IsValidKey("Menu"));  // a label, not an asset
    EXPECT_TRUE(catalogue->IsValidKey("Crate"));
}

TEST_F(AssetCatalogueTest, CataloguesThatCannotBeReadChangeNothing) {
    // A good catalogue is loaded first, so that there is something a failed load could damage.
    Open();
    std::filesystem::create_directories(content.temp / "bad");
    // The text is valid JSON in the expected form, but its file entry climbs out of the content
    // folder. It is refused by the rule that files are named by their hash, which such a path
    // cannot meet.
    WriteText(content.temp / "bad" / "catalogue.json", R"({"format": 1, "catalogueVersion": "x", "labels": [
        {"label": "Evil", "assets": [{"name": "A", "kind": "data", "file": "../../etc/passwd", "size": 1,
        "sha256": "0000000000000000000000000000000000000000000000000000000000000000"}]}]})");
    // The three cases fail at different points: no folder at the location, a manifest that breaks
    // a rule, and an address of a kind that is not supported.
    const std::pair<std::string, std::string> cases[] = {
        {(content.temp / "nowhere").string(), "no content folder"},
        {(content.temp / "bad").string(), "is not named by its hash"},
        {"ftp://example.org/content", "unsupported catalogue address"},
    };
    for (const auto& [location, message] : cases) {
        SCOPED_TRACE(location);
        auto op = catalogue->LoadCatalogue(location);
        ASSERT_TRUE(Run(op));
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->error().find(message), std::string::npos) << op->error();
    }
    EXPECT_EQ(catalogue->Labels(), (std::vector<std::string>{"Menu", "Level"}));
}

TEST_F(AssetCatalogueTest, ATamperedCacheFileIsNeverLoadedAndIsRemoved) {
    Open();
    ASSERT_TRUE(Run(catalogue->DownloadDependencies("Menu")));
    const auto picture = CacheFile("Menu", "Pic");
    Tamper(picture);

    auto load = catalogue->LoadAssets("Menu");
    ASSERT_TRUE(Run(load));
    // One bad file out of four fails the whole load. The asset list is empty and the loaded count
    // is 0, so the assets that were sound are not kept either.
    EXPECT_FALSE(load->Succeeded());
    EXPECT_NE(load->error().find("does not match its hash"), std::string::npos) << load->error();
    EXPECT_TRUE(load->assets().empty());
    // Removing the bad file is what makes a retry possible: the file now counts as missing and can
    // be fetched again.
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(catalogue->LoadedAssetCount(), 0u);

    // The next size check asks for it again, and a retry repairs the cache.
    auto size = catalogue->GetDownloadSize("Menu");
    ASSERT_TRUE(Run(size));
    // Only the picture has to come again; the label's other files stayed in the cache.
    EXPECT_EQ(size->bytes(), report.manifest.labels[0].assets[0].size);
    ASSERT_TRUE(Run(catalogue->DownloadDependencies("Menu")));
    auto retry = catalogue->LoadAssets("Menu");
    ASSERT_TRUE(Run(retry));
    EXPECT_TRUE(retry->Succeeded()) << retry->error();
}

TEST_F(AssetCatalogueTest, ABinaryAssetLoadsAsItsCheckedCacheFileAndADamagedOneIsRefused) {
    // The length is given because the fourth byte is zero, and a string built from the literal
    // alone would end there. The seven bytes also check that a zero byte survives the way through
    // build and cache.
    const std::string bytes("TDB\0\x01\x02\x03", 7);
    std::filesystem::create_directories(content.source / "ar");
    WriteText(content.source / "ar" / "targets.bin", bytes);
    content.list["labels"].push_back(nlohmann::json::parse(
        R"({"label": "Scan", "assets": [{"name": "Targets", "kind": "binary", "type": "TestDatabase",
            "file": "ar/targets.bin"}]})"));
    // The build has to be repeated after the list has changed, and its report replaced, since
    // hashes and cache names are looked up in the report.
    report = content.Build();
    ASSERT_TRUE(report.ok) << report.errors.front();
    Open();

    auto load = catalogue->LoadAssets("Scan");
    ASSERT_TRUE(Run(load));
    ASSERT_TRUE(load->Succeeded()) << load->error();
    const BinaryFile* file = load->assets()[0].asset.As<BinaryFile>();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name, "Targets");
    EXPECT_EQ(file->typeName, "TestDatabase");
    // A binary asset is handed out as the path of the cached file itself, not as a copy of its
    // contents.
    EXPECT_EQ(file->path, CacheFile("Scan", "Targets").string());
    EXPECT_EQ(ReadText(file->path), bytes);
    // Loaded assets are shared while someone refers to them. Giving the reference back lets the
    // next load go to the changed file.
    catalogue->Release(load);

    // Changed in the cache, it is refused and removed; cut short, it counts as missing and is fetched again.
    const auto cached = CacheFile("Scan", "Targets");
    // Seven characters replace seven bytes, so the size still fits and the file gets as far as the
    // hash check.
    WriteText(cached, std::string(bytes.size(), '#'));
    auto damaged = catalogue->LoadAssets("Scan");
    ASSERT_TRUE(Run(damaged));
    EXPECT_FALSE(damaged->Succeeded());
    EXPECT_NE(damaged->error().find("does not match its hash"), std::string::npos) << damaged->error();
    EXPECT_FALSE(std::filesystem::exists(cached));
    // Three bytes instead of seven: a wrong size counts as a missing file, so the load fetches it
    // again and succeeds, while a wrong hash at the right size was an error.
    WriteText(cached, bytes.substr(0, 3));
    auto cut = catalogue->LoadAssets("Scan");
    ASSERT_TRUE(Run(cut));
    ASSERT_TRUE(cut->Succeeded()) << cut->error();
    EXPECT_EQ(ReadText(cut->assets()[0].asset.As<BinaryFile>()->path), bytes);
}

TEST_F(AssetCatalogueTest, ATamperedOrShortDownloadFailsAndLeavesNothingInTheCache) {
    Open();
    // The copy being served is changed here, not the cached one, so the damage arrives with the
    // download.
    const auto served = content.BuiltFile(report, "Menu", "Data");
    const std::string original = ReadText(served);
    // One case keeps the size and changes the bytes, the others are two bytes short or long. The
    // two added spaces would do no harm to JSON, so this case shows that the bytes are judged
    // before anyone reads them as text.
    const std::pair<const char*, std::string> cases[] = {
        {"tampered", std::string(original.size(), '#')},
        {"short", original.substr(0, original.size() - 2)},
        {"long", original + "  "},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteText(served, bytes);
        auto download = catalogue->DownloadDependencies("Menu");
        ASSERT_TRUE(Run(download));
        EXPECT_FALSE(download->Succeeded());
        EXPECT_NE(download->error().find("\"Data\""), std::string::npos) << download->error();
        EXPECT_FALSE(std::filesystem::exists(CacheFile("Menu", "Data")));
        // A failed download must remove its unfinished file as well as keep the final name free.
        EXPECT_TRUE(TemporaryFiles(catalogue->cacheFolder()).empty());
        // The other files of the label arrived all the same.
        EXPECT_TRUE(std::filesystem::exists(CacheFile("Menu", "Pic")));
        // Loading the asset tries the fetch once more and meets the same bad file, so it must fail
        // without handing out a value.
        auto load = catalogue->LoadAsset("Data");
        ASSERT_TRUE(Run(load));
        EXPECT_FALSE(load->Succeeded());
        EXPECT_FALSE(load->asset().valid());
    }
}

TEST_F(AssetCatalogueTest, SameNameInTwoLabelsKeepsBothAndKeyLookUpTakesTheFirstLabel) {
    Open();
    auto level = catalogue->LoadAssets("Level");
    ASSERT_TRUE(Run(level));
    ASSERT_TRUE(level->Succeeded()) << level->error();
    // The two pictures named "Pic" are told apart by their width: 5 in "Level" and 3 in "Menu".
    EXPECT_EQ(level->assets()[0].asset.As<Texture>()->width, 5);

    // "Level" is already loaded at this point, yet the key still leads to the picture in "Menu".
    // The order of the labels decides, not what is in memory.
    auto byKey = catalogue->LoadAsset("Pic");
    ASSERT_TRUE(Run(byKey));
    ASSERT_TRUE(byKey->Succeeded()) << byKey->error();
    EXPECT_EQ(byKey->asset().As<Texture>()->width, 3);  // "Menu" comes first in the catalogue
}

TEST_F(AssetCatalogueTest, AssetsAreSharedWhileReferencedAndDroppedWithTheLastRelease) {
    Open();
    // Both loads are started before either has run, so the second cannot simply find a finished
    // asset. They must still end with the same object.
    auto first = catalogue->LoadAsset("Pic");
    auto second = catalogue->LoadAsset("Pic");
    ASSERT_TRUE(Run(first));
    ASSERT_TRUE(Run(second));
    EXPECT_EQ(first->asset().As<Texture>(), second->asset().As<Texture>());
    EXPECT_EQ(catalogue->ReferenceCount("Pic"), 2);

    auto bulk = catalogue->LoadAssets("Menu");
    ASSERT_TRUE(Run(bulk));
    // Loading a label adds one reference to each of its assets. "Pic" goes from 2 to 3, while the
    // count of loaded assets is 4 because a shared asset counts once.
    EXPECT_EQ(catalogue->ReferenceCount("Pic"), 3);
    EXPECT_EQ(catalogue->LoadedAssetCount(), 4u);

    EXPECT_TRUE(catalogue->Release(first));
    // A second release through the same operation is refused and takes nothing off the count. With
    // the release of the label it goes 3, 2, 1.
    EXPECT_FALSE(catalogue->Release(first));  // once only
    EXPECT_TRUE(first->IsReleased());
    EXPECT_TRUE(catalogue->Release(bulk));
    EXPECT_EQ(catalogue->ReferenceCount("Pic"), 1);
    // The label held the last references to its other three assets, so only "Pic" is left.
    EXPECT_EQ(catalogue->LoadedAssetCount(), 1u);
    EXPECT_TRUE(catalogue->Release(second));
    EXPECT_EQ(catalogue->LoadedAssetCount(), 0u);
    // A value handed out stays valid for its holder.
    EXPECT_EQ(second->asset().As<Texture>()->width, 3);
}

TEST_F(AssetCatalogueTest, ReleasingAPendingLoadStopsIt) {
    Open();
    std::vector<std::string> calledBack;
    // Declared before the call so that the callback can capture it by reference. It is assigned by
    // the time the callback runs, since the work is done in later steps and not inside LoadAssets.
    std::shared_ptr<LoadAssetsOperation> load;
    load = catalogue->LoadAssets("Menu", [&](const std::string& name, const Asset&) {
        calledBack.push_back(name);
        // The load is released from inside its own callback, after the first of four assets. The
        // loop that hands out assets must notice this and stop.
        catalogue->Release(load);
    });
    ASSERT_TRUE(Run(load));
    EXPECT_FALSE(load->Succeeded());
    EXPECT_EQ(calledBack, std::vector<std::string>{"Pic"});
    // The asset already handed to the callback is given back as well, so the release leaves no
    // reference behind.
    EXPECT_EQ(catalogue->LoadedAssetCount(), 0u);
}

// What the registered decoder makes of the record. The catalogue finds the decoder by the type
// name in the manifest, a string that happens to match this struct's name.
struct TestRecord {
    int value = 0;
};

TEST_F(AssetCatalogueTest, DataAssetsDecodeThroughTheRegisteredDecoderOfTheirType) {
    Open();
    auto raw = catalogue->LoadAsset("Data");
    ASSERT_TRUE(Run(raw));
    ASSERT_NE(raw->asset().As<DataAsset>(), nullptr);

    // The undecoded record is still held by raw at this point, yet the next load must give the
    // decoded type.
    catalogue->RegisterDecoder("TestRecord", [](std::string_view json, std::string& error) -> std::optional<Asset> {
        // With exceptions turned off, text that is not JSON gives a discarded value. contains() is
        // false for it, so bad text takes the same path as a missing field.
        const auto parsed = nlohmann::json::parse(json, nullptr, false);
        if (!parsed.contains("value") || !parsed["value"].is_number_integer()) {
            error = "no integer value";
            return std::nullopt;
        }
        return Asset::Of<TestRecord>("data", std::make_shared<const TestRecord>(TestRecord{parsed["value"]}));
    });
    auto typed = catalogue->LoadAsset("Data");
    ASSERT_TRUE(Run(typed));
    ASSERT_TRUE(typed->Succeeded()) << typed->error();
    ASSERT_NE(typed->asset().As<TestRecord>(), nullptr);
    EXPECT_EQ(typed->asset().As<TestRecord>()->value, 7);

    // A record its decoder refuses fails the load with the decoder's reason.
    catalogue->Release(raw);
    catalogue->Release(typed);
    catalogue->RegisterDecoder("TestRecord", [](std::string_view, std::string& error) -> std::optional<Asset> {
        error = "value out of range";
        return std::nullopt;
    });
    auto refused = catalogue->LoadAsset("Data");
    ASSERT_TRUE(Run(refused));
    EXPECT_FALSE(refused->Succeeded());
    // The message joins the type name and the decoder's own reason, so a decoder should say what
    // is wrong and need not repeat the type.
    EXPECT_NE(refused->error().find("is not a valid TestRecord: value out of range"), std::string::npos)
        << refused->error();
}

TEST_F(AssetCatalogueTest, InstancesAreBuiltFromTemplatesAndReleaseTheirAsset) {
    std::string dataSeen;
    // DataTemplateBuilder passes the asset's data to the builder, so one registered template can
    // serve assets with different data. The copy in dataSeen shows that it arrived.
    rt.RegisterTemplate("Crate", DataTemplateBuilder([&](Runtime& r, const TemplateData& data) {
                            dataSeen = data.data;
                            return r.CreateGameObject("Crate");
                        }));
    Open();
    GameObject* holder = rt.CreateGameObject("Holder");
    auto op = catalogue->InstantiateAsync("Crate", Vec3{1, 2, 3}, Quat::Identity(), holder, "Crate 1");
    ASSERT_TRUE(Run(op));
    ASSERT_TRUE(op->Succeeded()) << op->error();
    GameObject* crate = op->instance();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate 1");
    EXPECT_EQ(crate->parent(), holder);
    EXPECT_EQ(op->objectTemplate()->data, R"({"colour": "red"})");
    // The builder read the asset's data, and the instance tells which asset it came from.
    EXPECT_EQ(dataSeen, R"({"colour": "red"})");
    ASSERT_NE(crate->GetComponent<TemplateInstance>(), nullptr);
    EXPECT_EQ(crate->GetComponent<TemplateInstance>()->assetKey(), "Crate");
    EXPECT_EQ(crate->GetComponent<TemplateInstance>()->templateName(), "Crate");
    // The instance holds one reference to its asset, so the asset stays loaded for as long as the
    // object is in use.
    EXPECT_EQ(catalogue->ReferenceCount("Crate"), 1);

    EXPECT_TRUE(catalogue->ReleaseInstance(crate));
    // The object is removed with the next step and not at once, so the pointer can still be passed
    // here. The second call finds nothing to give back.
    EXPECT_FALSE(catalogue->ReleaseInstance(crate));
    EXPECT_EQ(catalogue->ReferenceCount("Crate"), 0);
    rt.Step(1.0 / 60);
    EXPECT_EQ(holder->childCount(), 0u);

    // An instance destroyed by other means gives its reference back too.
    auto other = catalogue->InstantiateAsync("Crate");
    ASSERT_TRUE(Run(other));
    // Here the object is destroyed without telling the catalogue. The reference must still come
    // back within two steps, and the operation must then answer null instead of a stale pointer.
    rt.Destroy(other->instance());
    rt.Step(1.0 / 60);
    rt.Step(1.0 / 60);
    EXPECT_EQ(catalogue->ReferenceCount("Crate"), 0);
    EXPECT_EQ(other->instance(), nullptr);
}

TEST_F(AssetCatalogueTest, InstantiatingWhatIsNotABuildableTemplateFails) {
    Open();
    GameObject* gone = rt.CreateGameObject("Gone");
    struct Case {
        const char* name;
        // Held as a function so that each operation starts inside the loop, in its turn. The third
        // case registers the template that the second needs to be missing, so the cases cannot be
        // started together or swapped.
        std::function<std::shared_ptr<InstantiateOperation>()> start;
        const char* message;
    };
    const Case cases[] = {
        {"not a template", [&] { return catalogue->InstantiateAsync("Pic"); }, "is a texture asset, not a template"},
        {"unregistered template", [&] { return catalogue->InstantiateAsync("Crate"); },
         "the runtime has no template named \"Crate\""},
        {"parent gone", [&] {
             // The parent is alive when the operation starts and destroyed before it can finish,
             // so it has to be looked at again when the instance is built.
             rt.RegisterTemplate("Crate", [](Runtime& r) { return r.CreateGameObject("Crate"); });
             auto op = catalogue->InstantiateAsync("Crate", {}, {}, gone);
             rt.DestroyImmediate(gone);
             return op;
         },
         "its parent is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = c.start();
        ASSERT_TRUE(Run(op));
        EXPECT_FALSE(op->Succeeded());
        EXPECT_NE(op->error().find(c.message), std::string::npos) << op->error();
        EXPECT_EQ(op->instance(), nullptr);
    }
    // In these cases the asset itself may have loaded before the failure, so the count shows that
    // a failed instantiation gives its reference back.
    EXPECT_EQ(catalogue->LoadedAssetCount(), 0u);
}

/// A catalogue with one large sound, read from its folder in small slices, so a download spans many frames.
struct SlowFolderTest : CatalogueFixture {
    // Static because its result is passed to the base class constructor, which runs before this
    // object's own part exists.
    static AssetCatalogueSettings Slow() {
        AssetCatalogueSettings settings;
        // At 64 KiB per frame the 2 MiB sound takes 32 frames, which leaves room to look at a
        // download that is under way.
        settings.sources.folderBytesPerFrame = 64 * 1024;
        return settings;
    }
    SlowFolderTest() : CatalogueFixture(2 * 1024 * 1024, Slow()) {}
};

TEST_F(SlowFolderTest, DownloadProgressNeverGoesBackwards) {
    Open();
    auto download = catalogue->DownloadDependencies("Menu");
    std::vector<float> seen;
    // The limit of 1000 steps turns a download that hangs into a failed assertion below instead of
    // an endless loop.
    for (int i = 0; i < 1000 && !download->IsDone(); ++i) {
        rt.Step(1.0 / 60);
        seen.push_back(download->progress());
    }
    ASSERT_TRUE(download->Succeeded()) << download->error();
    // About 32 frames are expected, so more than 20 samples show that the download really was
    // spread out and the order check has something to compare.
    EXPECT_GT(seen.size(), 20u);
    // Equal neighbours count as sorted: progress may stand still for a frame but may not drop.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), 0.1f);
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(SlowFolderTest, InterruptedDownloadsLeaveNoTemporaryFilesBehind) {
    Open();
    auto download = catalogue->DownloadDependencies("Menu");
    // Five frames read at most 320 KiB of the 2 MiB sound, so the download cannot be finished yet.
    for (int i = 0; i < 5; ++i) rt.Step(1.0 / 60);
    ASSERT_FALSE(download->IsDone());
    // Without an unfinished file at this point, the check after the release would prove nothing.
    ASSERT_FALSE(TemporaryFiles(catalogue->cacheFolder()).empty());
    const auto cache = catalogue->cacheFolder();
    EXPECT_TRUE(catalogue->Release(download));
    EXPECT_FALSE(download->Succeeded());
    rt.Step(1.0 / 60);  // nobody waits for the file any more: it stops
    EXPECT_TRUE(TemporaryFiles(cache).empty());

    // A later start (a new run of the app) clears what a crash could have left.
    WriteText(cache / ".abc.wav.part-123456", "left over");
    // A second runtime with the same folders takes the part of a later run of the app. The cache
    // folder must come out the same, or the leftover file would lie where nobody looks for it.
    Runtime later;
    later.AddService<DataFolders>("vexor-assets-test", content.temp / "packaged").SetPrivateFolder(content.temp / "private");
    AssetCatalogue& next = later.AddService<AssetCatalogue>(later);
    auto init = next.Initialize();
    later.Step(1.0 / 60);
    ASSERT_TRUE(init->Succeeded()) << init->error();
    EXPECT_EQ(next.cacheFolder(), cache);
    // Initialising clears the leftover although no download in this runtime created it, so it is
    // found by its place and name alone.
    EXPECT_TRUE(TemporaryFiles(cache).empty());
}

}  // namespace
}  // namespace engine
