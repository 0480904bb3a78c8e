#include "game/city/city_templates.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/city/building_behaviour.h"

namespace vexor {

namespace {
/// The sensor reaches past the offer distance, so walking away ends the offer before the player is lost.
constexpr float kSensorRadius = 30;

void AddSensor(engine::GameObject* building) {
    auto* sensor = building->AddComponent<engine::SphereCollider>();
    sensor->SetRadius(kSensorRadius);
    sensor->SetIsTrigger(true);
}

void AddBase(engine::Runtime& rt, engine::GameObject* building, engine::Vec3 size) {
    engine::GameObject* base = rt.CreateGameObject("Base", building);
    base->transform().SetLocalPosition({0, size.y / 2, 0});
    base->AddComponent<engine::BoxCollider>()->SetSize(size);
}

engine::GameObject* Plain(engine::Runtime& rt, const char* name, const char* tag, BuildingType type,
                          engine::Vec3 size) {
    engine::GameObject* root = rt.CreateGameObject(name);
    root->SetTag(tag);
    auto* building = root->AddComponent<BuildingBehaviour>();
    building->buildingType = type;
    AddSensor(root);
    AddBase(rt, root, size);
    return root;
}
}  // namespace

void RegisterCityTemplates(engine::Runtime& runtime) {
    runtime.RegisterTemplate("BossAltarBuilding", [](engine::Runtime& rt) {
        engine::GameObject* root = rt.CreateGameObject("BossAltar");
        root->SetTag("BossAltar");
        auto* altar = root->AddComponent<BossAltarBuildingBehaviour>();
        altar->bossSpawnPoint = rt.CreateGameObject("BossSpawnPoint", root);
        altar->playerStartPoint = rt.CreateGameObject("PlayerStartPoint", root);
        altar->hologramContainer = rt.CreateGameObject("Hologram", root);
        altar->hologramContainer->SetActive(false);
        altar->FightContainer = rt.CreateGameObject("FightArena", root);
        altar->FightContainer->SetActive(false);
        AddSensor(root);
        AddBase(rt, root, {6, 2, 6});
        return root;
    });
    runtime.RegisterTemplate("MiniGameAltarBuilding", [](engine::Runtime& rt) {
        return Plain(rt, "MiniGameAltar", "MiniGameAltar", BuildingType::MINIGAME_ALTAR, {6, 2, 6});
    });
    runtime.RegisterTemplate("GymBuilding", [](engine::Runtime& rt) {
        return Plain(rt, "GymBuilding", "GymBuilding", BuildingType::BRIVANTA_GYM, {16, 10, 12});
    });
    runtime.RegisterTemplate("Scenery", [](engine::Runtime& rt) {
        engine::GameObject* root = rt.CreateGameObject("Scenery");
        AddBase(rt, root, {8, 6, 8});
        return root;
    });
    runtime.RegisterTemplate("SpawnPoint", [](engine::Runtime& rt) { return rt.CreateGameObject("SpawnPoint"); });
}

}  // namespace vexor
