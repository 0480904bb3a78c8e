/*
 * Drives the loading components through a real runtime and checks what they leave in the scene,
 * the log and the catalogue's reference counts. The Spawners fixture writes a small content
 * folder, builds it and registers templates whose objects carry the template's name, so tests can
 * count instances by name. Loading and placing advance only as frames are stepped, so each test
 * makes requests, steps a few frames and then looks at the result. Scatter adds a sloped terrain
 * to that fixture, while the angle and map layout tests need neither catalogue nor frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/asset_catalogue.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/platform/data_folders.h"
#include "game/loading/addressable_loader.h"
#include "game/loading/euler_angles.h"
#include "game/loading/heightfield_terrain.h"
#include "game/loading/map_object_data.h"
#include "engine/core/object_pool.h"
#include "game/loading/pool_initializer.h"
#include "game/loading/spawner_asset.h"
#include "game/loading/spawner_object.h"
#include "game/loading/spawner_objects.h"
#include "tests/game/loading/loading_fixture.h"

namespace vexor::testing {
namespace {

// Leaves out objects marked destroyed, so an object still listed after its destruction does not
// count as live.
int CountNamed(const engine::Runtime& rt, const std::string& name) {
    int n = 0;
    for (auto* o : rt.Objects())
        if (o->name() == name && !o->IsDestroyed()) ++n;
    return n;
}

/// A runtime with a catalogue over a content folder holding templates.
class Spawners : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(content.source / "data");
        for (const char* name : {"Crate", "Barrel"}) {
            engine::testing::WriteText(content.source / "data" / (std::string(name) + ".json"), "{}");
            content.Label("Props").push_back({{"name", name},
                                              {"kind", "template"},
                                              {"template", name},
                                              {"file", std::string("data/") + name + ".json"}});
        }
        // Building comes after the data files are written and labelled, since the entries refer to
        // them. A failed build ends SetUp with a fatal failure, and gtest then skips the test
        // body.
        ASSERT_TRUE(content.Build().ok);
        rt.AddService<engine::DataFolders>("vexor-spawner-test", temp / "packaged").SetPrivateFolder(temp / "private");
        rt.AddService<engine::Random>(5);
        catalogue = &rt.AddService<engine::AssetCatalogue>(rt);
        // Tree has a template but no catalogue entry: the scatter tests place it by template name
        // alone. Each lambda copies the pointer to a string literal, which outlives the loop;
        // capturing the loop variable by reference would leave it dangling.
        for (const char* name : {"Crate", "Barrel", "Tree"})
            rt.RegisterTemplate(name, [name](engine::Runtime& r) { return r.CreateGameObject(name); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Kept out of SetUp because the bootstrap test must have the loader component open the
    // catalogue itself. Initialisation is asynchronous, so frames have to pass before the result
    // is read.
    void OpenCatalogue() {
        auto op = catalogue->Initialize(content.built.string());
        Frames(2);
        ASSERT_TRUE(op->Succeeded()) << op->error();
    }

    // Declaration order matters here: content is built from the path of temp, and because members
    // are destroyed in reverse, the runtime goes before the folders its services were given.
    engine::testing::TempFolder temp;
    TestContent content{temp.path()};
    engine::Runtime rt;
    engine::AssetCatalogue* catalogue = nullptr;
};

// Follows one key through its whole life: a load with a waiting request, instances that each hold
// a reference, release with the last instance, and a fresh load afterwards.
TEST_F(Spawners, SpawnsCountReferencesAndReleaseWithTheLastInstance) {
    OpenCatalogue();
    auto* spawner = rt.CreateGameObject("Spawner")->AddComponent<SpawnerObject>();
    spawner->characterRefrences = {"Crate", "NotInTheCatalogue"};
    std::vector<engine::GameObject*> recorded;
    spawner->recordSpawned = [&](engine::GameObject* o) { recorded.push_back(o); };

    // Twice while the first load still runs: both come once it completes.
    spawner->Spawn(0);
    spawner->Spawn(0);
    // The first call starts the load and only the second has to wait, so two requests leave one
    // queued entry.
    EXPECT_EQ(spawner->queuedSpawnRequests["Crate"].size(), 1u);
    // With two references the valid indices are 0 and 1, so -1 and 2 fall just outside either end
    // and must spawn nothing. Index 1 is valid but its key is unknown, which is logged before a
    // frame passes.
    spawner->Spawn(-1);
    spawner->Spawn(2);
    spawner->Spawn(1);
    EXPECT_TRUE(rt.log().Contains("Invalid Key NotInTheCatalogue"));
    Frames(4);
    ASSERT_EQ(spawner->spawnedObjects["Crate"].size(), 2u);
    EXPECT_EQ(CountNamed(rt, "Crate"), 2);
    EXPECT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(spawner->queuedSpawnRequests["Crate"].empty());
    EXPECT_TRUE(rt.log().Contains("SPAWNED NAME = Crate"));
    EXPECT_GE(catalogue->ReferenceCount("Crate"), 3);  // the load handle and one per instance

    // A third, with the load done: at once from the held handle.
    spawner->Spawn(0);
    Frames(2);
    ASSERT_EQ(spawner->spawnedObjects["Crate"].size(), 3u);

    // This is a copy on purpose: the spawner shortens its own list as instances die, which would
    // shift the indices used below.
    auto instances = spawner->spawnedObjects["Crate"];
    rt.Destroy(instances[0]);
    rt.Destroy(instances[1]);
    Frames(1);
    EXPECT_EQ(spawner->spawnedObjects["Crate"].size(), 1u);
    // One of three instances is left, so the load handle must still be held; the removal message
    // may appear only after the last one goes.
    EXPECT_FALSE(rt.log().Contains("Remove All Crate"));
    rt.Destroy(instances[2]);
    Frames(2);
    EXPECT_TRUE(rt.log().Contains("Remove All Crate"));
    EXPECT_TRUE(spawner->asyncOperationHandles.empty());
    EXPECT_EQ(catalogue->ReferenceCount("Crate"), 0);

    // Spawning again loads the asset anew.
    spawner->Spawn(0);
    // A handle that is not done yet proves the earlier one was dropped and not reused, hence the
    // further frames before counting.
    EXPECT_FALSE(spawner->asyncOperationHandles["Crate"]->IsDone());
    Frames(4);
    EXPECT_EQ(CountNamed(rt, "Crate"), 1);
    EXPECT_GE(catalogue->ReferenceCount("Crate"), 2);

    // The spawner going first leaves its instances to go quietly later.
    rt.Destroy(&spawner->gameObject());
    Frames(1);
    rt.Destroy(rt.Find("Crate"));
    Frames(2);
    EXPECT_EQ(CountNamed(rt, "Crate"), 0);
}

// The five references name only two keys, so the test checks the drawn index for coverage and the
// instance total for lost requests.
TEST_F(Spawners, TheAssetSpawnerDrawsOneOfFiveReferences) {
    OpenCatalogue();
    auto* spawner = rt.CreateGameObject("Spawner")->AddComponent<SpawnerObject>();
    spawner->characterRefrences = {"Crate", "Barrel", "Crate", "Barrel", "Crate"};
    auto* control = rt.CreateGameObject("Control")->AddComponent<SpawnerAsset>();
    Frames(1);
    // Nothing assigned this field; the control found the spawner in the scene by itself during the
    // first frame.
    ASSERT_EQ(control->spawner, spawner);
    std::set<int> drawn;
    // With uniform draws, the chance that 60 of them miss at least one of five indices is about 5
    // × 0.8^60, or 8 in a million. No frame passes inside the loop, so all but the first request
    // for each key must wait for its load.
    for (int i = 0; i < 60; ++i) {
        control->SetObjectToSpawn();
        drawn.insert(control->spawnIndex);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4}));
    Frames(5);
    EXPECT_EQ(CountNamed(rt, "Crate") + CountNamed(rt, "Barrel"), 60);
}

TEST_F(Spawners, TheCatalogueBootstrapLogsEachStep) {
    auto* loader = rt.CreateGameObject("Loader")->AddComponent<AddressableLoader>();
    loader->catalogPath = content.built.string();
    Frames(4);
    for (const char* line : {"initAddressables", "Initialization Complete ==> succeeded", "loadCatalog",
                             "loadCatalogsCompleted ==> succeeded", "loadResourceLocation"})
        EXPECT_TRUE(rt.log().Contains(line)) << line;
    EXPECT_TRUE(catalogue->HasLabel("Props"));

    // The log keeps the lines of the first loader, so the failing run is told apart by its own
    // "failed" texts and the error level.
    auto* broken = rt.CreateGameObject("Broken")->AddComponent<AddressableLoader>();
    broken->catalogPath = (temp / "nowhere").string();
    Frames(4);
    EXPECT_TRUE(rt.log().Contains("loadCatalogsCompleted ==> failed"));
    EXPECT_TRUE(rt.log().Contains("LoadCatalogsCompleted is failed", engine::LogLevel::Error));
}

class Scatter : public Spawners {
protected:
    // Builds ground covering x from -10 to 10 and z from 5 to 35. The heights are fractions of the
    // 8 units of vertical size, so the four samples stand at 0, 4, 2 and 6. All fields are set
    // before a frame runs, because the component reads them once it starts.
    SpawnerObjects* Make(float posMin, float posMax, bool terrainHeight, int count) {
        engine::GameObject* ground = rt.CreateGameObject("Ground");
        ground->transform().SetPosition({-10, 0, 5});
        auto* terrain = ground->AddComponent<HeightfieldTerrain>();
        terrain->size = {20, 8, 30};
        terrain->resolution = 2;
        terrain->heights = {0.0f, 0.5f, 0.25f, 0.75f};
        auto* scatter = rt.CreateGameObject("Scatter")->AddComponent<SpawnerObjects>();
        scatter->terrain = terrain;
        scatter->objectToPlace = "Tree";
        scatter->numberOfObjects = count;
        scatter->posMin = posMin;
        scatter->posMax = posMax;
        scatter->posMaxIsTerrainHeight = terrainHeight;
        return scatter;
    }
};

TEST_F(Scatter, PlacesOnePerFrameWithinTheBandUntilDone) {
    SpawnerObjects* scatter = Make(-1, 0, true, 5);
    Frames(1);
    // The 0 passed as upper limit was replaced by the terrain's vertical size. The band from -1 to
    // 8 therefore holds all ground between 0 and 6, and no candidate point is rejected.
    EXPECT_EQ(scatter->posMax, 8);
    EXPECT_EQ(scatter->terrainWidth, 20);
    EXPECT_EQ(scatter->terrainPosZ, 5);
    EXPECT_EQ(CountNamed(rt, "Tree"), 1);
    // Ten frames are more than the four remaining objects need, which shows that placing stops at
    // the requested number.
    Frames(10);
    EXPECT_EQ(CountNamed(rt, "Tree"), 5);
    EXPECT_EQ(scatter->numberOfPlacedObjects, 5);
    for (auto* o : rt.Objects()) {
        if (o->name() != "Tree") continue;
        const engine::Vec3 p = o->transform().position();
        EXPECT_GE(p.x, -10);
        EXPECT_LT(p.x, 10);
        EXPECT_GE(p.z, 5);
        EXPECT_LT(p.z, 35);
        // Horizontal positions fall on whole units; only the height is continuous, taken from the
        // terrain at that point.
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_FLOAT_EQ(p.y, scatter->terrain->SampleHeight(p));
    }
}

TEST_F(Scatter, ABandNoPointMeetsGivesUpAndSaysSo) {
    SpawnerObjects* scatter = Make(100, 200, false, 3);
    Frames(5);
    // The ground tops out at 6, so a band from 100 to 200 can never be met. The search has to end
    // by itself instead of trying forever.
    EXPECT_EQ(CountNamed(rt, "Tree"), 0);
    EXPECT_TRUE(scatter->gaveUp);
    EXPECT_TRUE(rt.log().Contains("gives up after placing 0 of 3", engine::LogLevel::Warning));
    // A narrow band the terrain does meet still fills up.
    SpawnerObjects* narrow = Make(5.5f, 6, false, 2);
    // Ground reaches 5.5 only close to the highest sample, 0.75 × 8 = 6, so many candidates miss
    // and the search must keep trying past them without giving up.
    Frames(10);
    EXPECT_EQ(narrow->numberOfPlacedObjects, 2);
    EXPECT_FALSE(narrow->gaveUp);
}

TEST_F(Spawners, PoolsFillWhenEnabledAndEmptyWhenDisabled) {
    engine::GameObject* holder = rt.CreateGameObject("Pools");
    auto* crates = holder->AddComponent<engine::ObjectPool>();
    crates->templateName = "Crate";
    crates->defaultCount = 3;
    auto* barrels = holder->AddComponent<engine::ObjectPool>();
    barrels->templateName = "Barrel";
    barrels->defaultCount = 2;
    engine::GameObject* section = rt.CreateGameObject("Section");
    // The section is switched off first so that enabling happens after the pools are assigned;
    // otherwise the component would be enabled with an empty list.
    section->SetActive(false);
    auto* init = section->AddComponent<PoolInitializer>();
    init->pools = {crates, barrels};
    section->SetActive(true);
    // The parent was never set, so it falls back to the component's own object, which then holds 3
    // + 2 = 5 pooled children.
    EXPECT_EQ(init->parent, section);
    EXPECT_EQ(section->childCount(), 5u);
    EXPECT_EQ(crates->IdleCount(), 3);
    EXPECT_EQ(barrels->IdleCount(), 2);
    engine::GameObject* one = crates->Get({1, 2, 3});
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->activeSelf());
    EXPECT_EQ(crates->IdleCount(), 2);
    EXPECT_TRUE(crates->Return(one));
    // A pool refuses an object that it did not hand out.
    EXPECT_FALSE(crates->Return(section));
    section->SetActive(false);
    Frames(1);
    EXPECT_EQ(CountNamed(rt, "Crate") + CountNamed(rt, "Barrel"), 0);
    // Enabling again refills from the default counts, giving 3 and 2 once more and not a doubled
    // set.
    section->SetActive(true);
    Frames(1);
    EXPECT_EQ(CountNamed(rt, "Crate"), 3);
    EXPECT_EQ(CountNamed(rt, "Barrel"), 2);
}

TEST(EulerAngles, ReadBackTheAnglesTheyWereMadeFrom) {
    for (const engine::Vec3 angles : {engine::Vec3{0, 0, 0}, engine::Vec3{0, 90, 0}, engine::Vec3{30, 0, 0},
                                      engine::Vec3{10, 200, 45}, engine::Vec3{350, 15, 300}}) {
        // Angles such as 350 and 300 must come back as they are and not as -10 and -60. The x
        // angles stay away from 90 and 270, where turns about y and z can no longer be told apart.
        const engine::Vec3 back = ToEulerDegrees(FromEulerDegrees(angles));
        EXPECT_NEAR(back.x, angles.x, 1e-3) << angles.x << " " << angles.y << " " << angles.z;
        EXPECT_NEAR(back.y, angles.y, 1e-3);
        EXPECT_NEAR(back.z, angles.z, 1e-3);
    }
    // About y by 90 degrees turns +z onto +x.
    const engine::Vec3 turned = FromEulerDegrees({0, 90, 0}) * engine::Vec3{0, 0, 1};
    EXPECT_NEAR(turned.x, 1, 1e-6);
}

TEST(MapObjectJson, ALayoutIsPrettyJsonUnderItems) {
    engine::Runtime rt;
    engine::GameObject* altar = rt.CreateGameObject("BossAltar");
    altar->transform().SetPosition({1.5f, 0, -2});
    altar->transform().SetRotation(FromEulerDegrees({0, 90, 0}));
    altar->transform().SetLocalScale({2, 2, 2});
    engine::GameObject* spawn = rt.CreateGameObject("PlayerSpawn");
    const MapObjectData items[] = {
        MapObjectData(*altar, "Altar", 4, {3, 0, 4}, {5, 0, 6}, 2),
        MapObjectData(*spawn, "Marker", 0),
    };
    EXPECT_EQ(items[0].objectName, "BossAltar");
    EXPECT_NEAR(items[0].rotation.y, 90, 1e-3);
    auto* manager = rt.CreateGameObject("Map")->AddComponent<MapObjectJsonManager>();
    const std::string text = manager->SaveMap(items);
    EXPECT_TRUE(rt.log().Contains("\"Items\""));
    // The ordered variant keeps members in the order of the text; the plain json type would sort
    // the keys and hide a changed layout.
    const auto doc = nlohmann::ordered_json::parse(text);
    ASSERT_EQ(doc.size(), 1u);
    ASSERT_EQ(doc["Items"].size(), 2u);
    const auto& first = doc["Items"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : first.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"templateKey", "objectName", "scale", "position", "rotation",
                                              "bosSpawnPos", "playerSpawnPos", "bossSelection", "objectID"}));
    // These coordinates are exact in binary floating point, so comparing them for equality is
    // sound, unlike the computed rotation above.
    EXPECT_EQ(first["position"], (nlohmann::json{{"x", 1.5}, {"y", 0.0}, {"z", -2.0}}));
    EXPECT_EQ(first["bosSpawnPos"]["z"], 4.0);
    EXPECT_EQ(first["bossSelection"], 2);
    EXPECT_EQ(first["objectID"], 4);
    // The second item was made without spawn positions, and they are written as zeros instead of
    // being left out.
    EXPECT_EQ(doc["Items"][1]["playerSpawnPos"], (nlohmann::json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}));
    // Pretty: one member a line, four spaces a level.
    EXPECT_NE(text.find("{\n    \"Items\": [\n        {\n            \"templateKey\": \"Altar\","), std::string::npos)
        << text;
    // An empty layout still carries its Items member, so a reader finds an array in either case.
    EXPECT_EQ(MapObjectJsonManager::ToJson({}), "{\n    \"Items\": []\n}");
}

}  // namespace
}  // namespace vexor::testing
