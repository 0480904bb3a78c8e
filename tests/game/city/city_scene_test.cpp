#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "level_fixture.h"
#include "engine/core/game_object.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/ui/ui_query.h"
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

/// The level scene as the game builds it, on the generated first map and its templates.
class CitySceneTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        auto& navigation = rt.AddService<engine::Navigation>(rt);
        engine::AddStaticColliderGeometry(navigation, rt);
        rt.RegisterScene("VexorCoreGame_Level3", 9, [](engine::Runtime& r) { BuildCityLevelScene(r); });
        master->loadedObjects["VexorCoreGame_Level3_MapData"] = engine::Asset::Of<engine::DataAsset>(
            "data", std::make_shared<const engine::DataAsset>(
                        engine::DataAsset{"MapDataSO", ReadContent("maps/VexorCoreGame_Level3_MapData.json")}));
        for (const char* key : {"Boss Altar RockyTerrain", "Minigame_Altar RockyTerrain", "Gym Building", "City Block",
                                "Road", "Traffic Cone", "Crate", "Kiosk", "Milk UHT 115", "Milk UHT 190",
                                "Milk Bottle", "Repair Kit"}) {
            const std::string data = ReadContent("maps/templates/" + std::string(key) + ".json");
            ASSERT_FALSE(data.empty()) << key;
            const std::string name = TemplateOf(key);
            master->loadedObjects[key] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{name, data}));
        }
        AddCharacter("ENY_CRAWLER", 10);
        AddTemplate("ENY_CRAWLER");
        master->selectedMap = CoreGameMapType::DESERT;
    }
    static std::string TemplateOf(const std::string& key) {
        if (key.starts_with("Boss Altar")) return "BossAltarBuilding";
        if (key.starts_with("Minigame_Altar")) return "MiniGameAltarBuilding";
        if (key == "Gym Building") return "GymBuilding";
        if (key == "City Block" || key == "Road") return "Scenery";
        if (key.starts_with("Milk") || key == "Repair Kit") return "CityPickup";
        return "CityProp";
    }
};

TEST_F(CitySceneTest, TheGeneratedMapStandsWithItsFacilitiesPickupsPropsAndANavmesh) {
    rt.LoadScene("VexorCoreGame_Level3");
    Frames(6);
    engine::GameObject* city = rt.Find("World/City");
    ASSERT_NE(city, nullptr);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* altar = city->FindChild("Boss Altar " + std::to_string(i));
        ASSERT_NE(altar, nullptr) << i;
        EXPECT_EQ(altar->GetComponent<BossAltarBuildingBehaviour>()->bossAreaID, i);
    }
    EXPECT_NE(city->FindChild("Minigame_Altar 3"), nullptr);
    EXPECT_NE(city->FindChild("GymBuilding"), nullptr);
    std::vector<ItemPickupBehaviour*> pickups;
    city->GetComponentsInChildren(pickups, true);
    EXPECT_GE(pickups.size(), 5u);
    std::vector<DestructableHitBehaviour*> props;
    city->GetComponentsInChildren(props, true);
    EXPECT_GE(props.size(), 10u);
    auto* surface = rt.Find("World")->GetComponent<engine::NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->navMesh(), nullptr);
    // The HUD's controls, the pause window and the curtain are in place.
    for (const char* path : {"Canvas/Hud/Joystick", "Canvas/Hud/Attack", "Canvas/Hud/Transform", "Canvas/Hud/Special",
                             "Canvas/Hud/Scores/Score01", "Canvas/PauseButton"})
        EXPECT_TRUE(engine::UIQuery::IsShown(rt, path)) << path;
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/ResultPanel/BossResult"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Hud/BossHealthBar"));
}

}  // namespace
}  // namespace vexor::testing
