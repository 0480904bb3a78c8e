#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "level_fixture.h"
#include "engine/animation/animation_library.h"
#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/render/mesh_renderer.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/city/building_behaviour.h"
#include "game/city/item_pickup_behaviour.h"
#include "game/city/destructable_hit_behaviour.h"
#include "game/scenes/city_scene.h"

namespace vexor::testing {
namespace {

std::string ReadContent(const std::string& relative) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The level scenes as the game builds them, on the generated maps with the templates and map data the catalogue
/// puts in their asset groups.
class CitySceneTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        auto& navigation = rt.AddService<engine::Navigation>(rt);
        engine::AddStaticColliderGeometry(navigation, rt);
        rt.RegisterScene("VexorCoreGame_Level3", 9, [](engine::Runtime& r) { BuildCityLevelScene(r); });
        rt.RegisterScene("VexorMiniGame_Colloseum_Built", 12, [](engine::Runtime& r) { BuildColloseumScene(r); });
        AddTemplate(kRobot);  // the robot comes with its own group
        std::string error;
        ASSERT_TRUE(rt.AddService<engine::AnimationLibrary>().LoadTimeline(
            "CityIntroTimeline", ReadContent("animation/city_intro_timeline.json"), &error))
            << error;
        for (const char* enemy : {"ENY_CRAWLER", "ENY_HUSK"}) {
            AddCharacter(enemy, 10);
            AddTemplate(enemy);
        }
    }
    /// The catalogue's group `label` holds an asset named `name`.
    static bool GroupHolds(const std::string& label, const std::string& name) {
        const auto catalogue = nlohmann::json::parse(ReadContent("catalogue.json"));
        for (const auto& group : catalogue["labels"])
            if (group["label"] == label)
                for (const auto& asset : group["assets"])
                    if (asset["name"] == name) return true;
        return false;
    }
    /// The map layout and the city templates of the catalogue's group `label`, into the registry; the layout also
    /// under `scene`'s key.
    void LoadGroup(const std::string& label, const std::string& scene) {
        const auto catalogue = nlohmann::json::parse(ReadContent("catalogue.json"));
        for (const auto& group : catalogue["labels"]) {
            if (group["label"] != label) continue;
            for (const auto& asset : group["assets"]) {
                const std::string file = asset["file"];
                if (!file.starts_with("maps/")) continue;
                const std::string key = asset["name"];
                if (asset["kind"] == "template")
                    master->loadedObjects[key] = engine::Asset::Of<engine::ObjectTemplate>(
                        "template", std::make_shared<const engine::ObjectTemplate>(
                                        engine::ObjectTemplate{asset["template"], ReadContent(file)}));
                else
                    master->loadedObjects[scene + "_MapData"] = engine::Asset::Of<engine::DataAsset>(
                        "data", std::make_shared<const engine::DataAsset>(engine::DataAsset{"MapDataSO", ReadContent(file)}));
            }
        }
    }
};

TEST_F(CitySceneTest, TheGeneratedMapsStandWithTheirFacilitiesPickupsPropsAndANavmesh) {
    struct Case {
        const char* label;
        const char* scene;
        const char* resultPanel;
        std::size_t pickups;
        bool facilities;
    };
    for (const Case c : {Case{"VexorCoreGame_Level3", "VexorCoreGame_Level3", "Canvas/ResultPanel/FinalResult", 5,
                              true},
                         Case{"VexorMiniGame_Colloseum", "VexorMiniGame_Colloseum_Built", "Canvas/ResultPanel/Result",
                              12, false}}) {
        SCOPED_TRACE(c.scene);
        master->coreMapStatus = {};
        if (!c.facilities) {
            // Entered from the second map, whose run has drawn its altar spots (at that map's places).
            for (int slot = 0; slot < 4; ++slot) {
                BuildingData& drawn = master->coreMapStatus.buidingDatas[static_cast<std::size_t>(slot)];
                drawn.buildingID = 10 + slot;
                drawn.buildingPosition = {20.0f * static_cast<float>(slot), 0, 30};
                drawn.buildingScale = engine::Vec3::One();
            }
            master->coreMapStatus.buidingDatas[4].buildingType = BuildingType::BRIVANTA_GYM;
        }
        LoadGroup(c.label, c.scene);
        rt.LoadScene(c.scene);
        Frames(6);
        engine::GameObject* city = rt.Find("World/City");
        ASSERT_NE(city, nullptr);
        // The city's facilities stand; the colosseum is an arena without any (its altars and gym would lead to
        // another map's games).
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* altar = city->FindChild("Boss Altar " + std::to_string(i));
            ASSERT_EQ(altar != nullptr, c.facilities) << i;
            if (altar) {
                EXPECT_EQ(altar->GetComponent<BossAltarBuildingBehaviour>()->bossAreaID, i);
            }
        }
        EXPECT_EQ(city->FindChild("Minigame_Altar 3") != nullptr, c.facilities);
        EXPECT_EQ(city->FindChild("GymBuilding") != nullptr, c.facilities);
        // The level's enemies come with its group.
        const auto* controller = rt.Find("World/Level")->GetComponent<VexorCoreGameBehaviour>();
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(GroupHolds(c.label, controller->enemyCID)) << controller->enemyCID;
        std::vector<ItemPickupBehaviour*> pickups;
        city->GetComponentsInChildren(pickups, true);
        EXPECT_GE(pickups.size(), c.pickups);
        std::vector<DestructableHitBehaviour*> props;
        city->GetComponentsInChildren(props, true);
        EXPECT_GE(props.size(), 6u);
        // Everything the map places is drawn: the ground, blocks, roads, props, pickups, altars and the gym.
        std::vector<engine::MeshRenderer*> looks;
        city->GetComponentsInChildren(looks, true);
        EXPECT_GE(looks.size(), pickups.size() + props.size() + 5);
        EXPECT_FALSE(Logged("colour of")) << "every template's colour reads";
        auto* surface = rt.Find("World")->GetComponent<engine::NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->navMesh(), nullptr);
        // A robot can walk to every pickup and every enemy spot: none stands inside a building or a block.
        std::vector<engine::GameObject*> spots;
        for (ItemPickupBehaviour* pickup : pickups) spots.push_back(&pickup->gameObject());
        if (engine::GameObject* hotspots = rt.Find("World/Hotspots"))
            for (engine::GameObject* spot : hotspots->children()) spots.push_back(spot);
        for (engine::GameObject* spot : spots) {
            const engine::Vec3 at = spot->transform().position();
            engine::NavPoint ground;
            EXPECT_TRUE(surface->navMesh()->SamplePosition(at, ground, {0.5f, 2, 0.5f}))
                << spot->name() << " at " << at.x << ", " << at.z;
        }
        // The HUD's controls and the pause button, once the intro (on a first visit) has handed over; the results
        // and the boss bar wait hidden.
        for (int second = 0; second < 60 && !engine::UIQuery::IsShown(rt, "Canvas/Hud/Attack"); ++second) Frames(60);
        for (const char* path : {"Canvas/Hud/Joystick", "Canvas/Hud/Attack", "Canvas/Hud/Special", "Canvas/Hud/Scores/Score01", "Canvas/PauseButton"})
            EXPECT_TRUE(engine::UIQuery::IsShown(rt, path)) << path;
        EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Hud/Transform")) << "this robot has no car form";
        EXPECT_FALSE(engine::UIQuery::IsShown(rt, c.resultPanel));
        EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Hud/BossHealthBar"));
        EXPECT_FALSE(Logged("city template")) << "every template the map names is in its group";
        EXPECT_FALSE(Logged("map layout"));
        EXPECT_FALSE(Logged("intro cut-scene"));
    }
}

/// What a press at the centre of the rect at `path` reaches: the path of the topmost object there.
std::string PressReaches(engine::Runtime& rt, const char* path) {
    const auto* rect = engine::UIQuery::Find<engine::UIRect>(rt, path);
    if (!rect) return std::string("no rect at ") + path;
    const engine::ScreenRect r = rect->Screen();
    engine::GameObject* hit = rt.FindService<engine::EventSystem>()->Raycast(r.min + r.size * 0.5f);
    return hit ? hit->Path() : "nothing";
}

TEST_F(CitySceneTest, TheControlsTakePressesOnceTheCurtainOpensAndWhileItFadesOut) {
    rt.AddService<engine::EventSystem>(rt);
    LoadGroup("VexorCoreGame_Level3", "VexorCoreGame_Level3");
    rt.LoadScene("VexorCoreGame_Level3");
    for (int second = 0; second < 60 && !engine::UIQuery::IsShown(rt, "Canvas/Hud/Attack"); ++second) Frames(60);
    ASSERT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Hud/Attack"));
    const char* controls[] = {"Canvas/Hud/Joystick/Knob", "Canvas/Hud/Attack/Label", "Canvas/PauseButton/Label"};
    for (const char* path : controls) EXPECT_EQ(PressReaches(rt, path), path);
    // The curtain closes over everything, then lets presses through at once as it starts to fade out.
    const auto curtain = [&](int state) {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::ENCLOSURE_STATE_UPDATE, nullptr,
                                                          DvPayload(std::int32_t{state}));
    };
    curtain(0);
    Wait(1);
    EXPECT_EQ(PressReaches(rt, controls[0]), "Canvas/Curtain/Panel");
    curtain(1);
    Frames(2);
    ASSERT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Curtain/Panel")) << "still fading";
    for (const char* path : controls) EXPECT_EQ(PressReaches(rt, path), path);
    Wait(1);
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Curtain/Panel"));
    for (const char* path : controls) EXPECT_EQ(PressReaches(rt, path), path);
}

}  // namespace
}  // namespace vexor::testing
