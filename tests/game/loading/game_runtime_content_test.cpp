/*
 * Checks that installing the game runtime into a bare engine runtime gives it readable content and
 * the services a world needs. The first test builds a small content folder and installs over it
 * twice, by an explicit path and through a packaged folder, then loads typed assets from the
 * catalogue. The second looks for the physics, navigation and component factory services, and for
 * an AR session that depends on a camera file. Each pass has its own runtime and data folder and
 * ends by uninstalling.
 */
#include <gtest/gtest.h>

#include "engine/animation/animator_controller.h"
#include "engine/ar/ar_session.h"
#include "engine/assets/asset_catalogue.h"
#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/templates/component_factories.h"
#include "game/core/game_data_so.h"
#include "game/loading/content_location.h"
#include "game/scenes/game_runtime.h"
#include "tests/game/loading/loading_fixture.h"

namespace vexor::testing {
namespace {

TEST(GameRuntimeContent, TheCatalogueReadsTheContentAndDecodesTheGameData) {
    engine::testing::TempFolder temp;
    TestContent content(temp.path());
    std::filesystem::create_directories(content.source / "data");
    engine::testing::WriteText(content.source / "data" / "game_data.json", std::string(GameDataSO::ShippedJson()));
    // AddData writes entries without a type, so these typed ones are pushed by hand. Label creates
    // the group on first use and returns its asset array.
    content.Label("MainMenu_Scene")
        .push_back({{"name", "GameData"}, {"kind", "data"}, {"type", "GameDataSO"}, {"file", "data/game_data.json"}});
    engine::testing::WriteText(
        content.source / "data" / "pose_animator.json",
        R"({"clips": [{"name": "idle", "length": 1}], "states": [{"name": "Idle", "clip": "idle"}]})");
    content.Label("MainMenu_Scene")
        .push_back({{"name", "PoseAnimator"},
                    {"kind", "data"},
                    {"type", "AnimatorController"},
                    {"file", "data/pose_animator.json"}});
    // Build writes catalogue.json from the labels gathered so far, so assets have to be added
    // before it.
    ASSERT_TRUE(content.Build().ok);

    for (const bool packaged : {false, true}) {
        SCOPED_TRACE(packaged ? "packaged" : "given");
        engine::Runtime rt;
        GameRuntimeOptions options;
        // The asset cache lies under the data folder; a folder for each pass keeps the second from
        // finding files the first one cached.
        options.dataFolder = temp / (packaged ? "data-packaged" : "data-given");
        if (packaged) {
            // The copy creates "content" but not its parent, so "packaged" has to exist first. The
            // content option stays unset in this pass, which leaves the packaged folder as the
            // source.
            std::filesystem::create_directories(temp / "packaged");
            std::filesystem::copy(content.built, temp / "packaged" / "content");
            options.packagedFolder = temp / "packaged";
        } else {
            options.content = content.built.string();
        }
        InstallGameRuntime(rt, options);
        auto* catalogue = rt.FindService<engine::AssetCatalogue>();
        ASSERT_NE(catalogue, nullptr);
        EXPECT_EQ(rt.Service<ContentLocation>().location,
                  packaged ? (temp / "packaged" / "content").string() : content.built.string());
        for (int i = 0; i < 5; ++i)
            rt.Step(1.0 / 60);
        ASSERT_TRUE(catalogue->HasLabel("MainMenu_Scene"));
        auto load = catalogue->LoadAsset("GameData");
        // The frame limit turns a load that never finishes into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 5 && !load->IsDone(); ++i)
            rt.Step(1.0 / 60);
        ASSERT_TRUE(load->Succeeded()) << load->error();
        // The cast shows that the JSON was decoded into the game's type, which success alone would
        // not.
        EXPECT_NE(load->asset().As<GameDataSO>(), nullptr);
        // Animator controllers load as such, for the content-described models the runtime can build.
        auto animator = catalogue->LoadAsset("PoseAnimator");
        for (int i = 0; i < 5 && !animator->IsDone(); ++i)
            rt.Step(1.0 / 60);
        ASSERT_TRUE(animator->Succeeded()) << animator->error();
        EXPECT_NE(animator->asset().As<engine::AnimatorController>(), nullptr);
        EXPECT_TRUE(rt.HasTemplate("Model"));
        EXPECT_EQ(catalogue->cacheFolder(), options.dataFolder / "asset_cache");
        UninstallGameRuntime(rt);
    }
}

TEST(GameRuntimeWorld, ARunCarriesTheWorldAndTheCameraItIsGiven) {
    engine::testing::TempFolder temp;
    for (const bool withCamera : {false, true}) {
        SCOPED_TRACE(withCamera ? "a picture as the camera" : "no camera");
        engine::Runtime rt;
        GameRuntimeOptions options;
        options.dataFolder = temp / (withCamera ? "camera" : "plain");
        if (withCamera)
            options.cameraFile = std::filesystem::path(VEXOR_CONTENT_DIR) / "placeholders/textures/FRAME_BOS_SKARN.png";
        InstallGameRuntime(rt, options);
        EXPECT_NE(rt.FindService<engine::PhysicsWorld>(), nullptr);
        EXPECT_NE(rt.FindService<engine::PhysicsWorld2D>(), nullptr);
        EXPECT_NE(rt.FindService<engine::Navigation>(), nullptr);
        auto* factories = rt.FindService<engine::ComponentFactories>();
        ASSERT_NE(factories, nullptr);
        for (const char* type : {"Animator", "MeshRenderer", "BoxCollider", "Rigidbody", "ParticleSystem"})
            EXPECT_TRUE(factories->Has(type)) << type;
        auto* session = rt.FindService<engine::ar::ArSession>();
        // Comparing both sides as booleans covers both passes: no session without a camera file,
        // and one with it.
        ASSERT_EQ(session != nullptr, withCamera);
        if (session) {
            // The width is read after the start has succeeded; a failed start reports the camera's
            // own error.
            ASSERT_TRUE(session->StartCamera()) << session->Camera().Error();
            EXPECT_GT(session->Camera().Width(), 0);
        }
        UninstallGameRuntime(rt);
    }
}

}  // namespace
}  // namespace vexor::testing
