/*
 * Builds a playable city level without the game's own start-up, and brings it to a steady chase
 * before a benchmark times its frames. The constructor registers services, animators and scenes,
 * loads the start-up scene to get a game master, fills that master with characters, map data and
 * templates, and only then loads the level, which draws on them. It then adds enemy hotspots,
 * steps until enough enemies are awake and records how many are active and chasing. After that the
 * caller steps `rt` itself. The notification center and the game master are process-wide, so keep
 * one instance alive at a time.
 */
#pragma once

// The first city level as the game builds it, for the benchmarks that measure a city frame.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/animation/animation_library.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "engine/ui/tween.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/city_scene.h"

namespace vexor_bench {

// Reads the whole file through a string stream. A file that cannot be opened gives an empty string
// and no error here.
inline std::string ReadContent(const std::string& relative) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Wraps a template name and its data text as the kind of asset the master's loadedObjects holds.
// Without data the template gets an empty string.
inline engine::Asset Template(const std::string& name, std::string data = {}) {
    return engine::Asset::Of<engine::ObjectTemplate>(
        "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{name, std::move(data)}));
}

/// The first city level as the game builds it (generated map, templates, animators), its robot in play and
/// `enemies` enemies woken round it and chasing it. The fighters are plain capsules unless `contentEnemies`, which
/// gives the enemies the content's model (its look, volumes and effects), as the game does.
class CityWithEnemies {
public:
    explicit CityWithEnemies(int enemies, bool contentEnemies = false) {
        using namespace vexor;
        // The process id in the name keeps two benchmark processes that run at once out of each
        // other's preferences and saves.
        folder_ = std::filesystem::temp_directory_path() / ("vexor-city-bench-" + std::to_string(::getpid()));
        // Drops observers left by an earlier scene in this process, before the new one adds its
        // own.
        DvNotificationCenter::instance().Reset();
        rt.AddService<engine::DataFolders>("vexor-bench", folder_ / "packaged").SetPrivateFolder(folder_ / "private");
        // Made before Prefs, which takes a reference to it.
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        rt.AddService<engine::Prefs>(folder_ / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::Tweens>(rt);
        rt.AddService<engine::PhysicsWorld>(rt);
        engine::AddStaticColliderGeometry(rt.AddService<engine::Navigation>(rt), rt);
        auto& library = rt.AddService<engine::AnimationLibrary>();
        for (const char* form : {"robot", "car", "enemy"}) {
            // Upper-cases the first letter and appends the rest: "robot" gives 'R' + "obot", so
            // the key is "CityRobotAnimator". This works only for forms that begin with a
            // lower-case ASCII letter.
            std::string key = std::string("City") + static_cast<char>(form[0] - 'a' + 'A') + (form + 1) + "Animator";
            library.LoadController(key, ReadContent(std::string("animation/city_") + form + "_animator.json"), nullptr);
        }
        library.LoadTimeline("CityIntroTimeline", ReadContent("animation/city_intro_timeline.json"), nullptr);
        rt.RegisterTemplate("CharacterModel", [](engine::Runtime& r) {
            engine::GameObject* root = r.CreateGameObject("CharacterModel");
            // Every fighter drawn as a capsule, so a frame's drawing has one mesh per fighter.
            r.CreateGameObject("Body", root)->AddComponent<engine::MeshRenderer>()->primitive =
                engine::PrimitiveType::Capsule;
            return root;
        });
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("VexorCoreGame_Level1", 7, [](engine::Runtime& r) { BuildCityLevelScene(r); });
        rt.LoadScene("StartUp_Scene");
        // The master is read from its static instance only after the start-up scene has had a few
        // frames to run.
        Frames(4);
        GameMaster* master = GameMaster::instance;
        master->dravimoorMode = true;  // no saving while measuring
        master->selectedCID = "VXR_UNIT_A";
        master->selectedMap = CoreGameMapType::CITY;
        // Eleven entries each, so indices 0 to 10 are valid. The multipliers are all zero.
        master->playerStatMultiplier.assign(11, 0);
        master->enemyStatMultiplier.assign(11, 0);
        master->expTreshold.assign(11, 1000);
        for (const char* cid : {"VXR_UNIT_A", "ENY_SCRAPPER"}) {
            CharacterData data;
            data.charCID = cid;
            data.charName = cid;
            // The first letter tells the robot (VXR_UNIT_A) from the enemy (ENY_SCRAPPER), so a
            // new id that begins with V would get the robot's health.
            data.charHP = cid[0] == 'V' ? 1000000 : 100000;  // nobody falls while measuring
            data.charATK = 1;
            data.charDEF = 0;
            master->characterDatas[cid] = data;
            master->loadedObjects[cid] = Template("CharacterModel");
        }
        // Must follow the loop above, which gave both ids the capsule: this replaces the enemy's
        // entry and leaves the robot a capsule. The component factories are registered here
        // because the content's model is built from data that names components.
        if (contentEnemies) {
            auto& factories = rt.AddService<engine::ComponentFactories>();
            engine::RegisterRenderComponents(factories);
            engine::RegisterPhysicsComponents(factories);
            engine::RegisterModelTemplate(rt);
            master->loadedObjects["ENY_SCRAPPER"] = Template("Model", ReadContent("models/city/ENY_SCRAPPER.json"));
        }
        master->playerData->VexorSetLV("VXR_UNIT_A", 1);
        master->loadedObjects["VexorCoreGame_Level1_MapData"] = engine::Asset::Of<engine::DataAsset>(
            "data", std::make_shared<const engine::DataAsset>(
                        engine::DataAsset{"MapDataSO", ReadContent("maps/VexorCoreGame_Level1_MapData.json")}));
        // The first name is both the key in loadedObjects and the file name under maps/templates,
        // spaces included. The second is the template that builds the object, so several keys can
        // share one and differ only in their data.
        const std::pair<const char*, const char*> templates[] = {
            {"Boss Altar City", "BossAltarBuilding"}, {"Minigame_Altar City", "MiniGameAltarBuilding"},
            {"Gym Building", "GymBuilding"},           {"City Block", "Scenery"},
            {"Road", "Scenery"},                       {"Traffic Cone", "CityProp"},
            {"Crate", "CityProp"},                     {"Kiosk", "CityProp"},
            {"Milk UHT 115", "CityPickup"},            {"Milk UHT 190", "CityPickup"},
            {"Milk Bottle", "CityPickup"},             {"Repair Kit", "CityPickup"}};
        for (const auto& [key, name] : templates)
            master->loadedObjects[key] = Template(name, ReadContent(std::string("maps/templates/") + key + ".json"));

        // The level is loaded last, once the master holds the selected map, the characters and
        // every template set above.
        rt.LoadScene("VexorCoreGame_Level1");
        Frames(60 * 10);  // laid out, the robot spawned, the intro played
        // Four more spots round the robot's square, each waking a quarter of the enemies.
        auto* manager = rt.FindObjectOfType<EnemyManagerBehaviour>();
        // Rounds up, so that four spots can supply the full number: 50 enemies give 53 / 4 = 13 a
        // spot, room for 52, and 200 give exactly 50 a spot.
        manager->enemyMaxPerSpawn = (enemies + 3) / 4;
        manager->enemySpawnDelay = 0;
        for (const engine::Vec3 at : {engine::Vec3{10, 0, 0}, {-10, 0, 0}, {0, 0, 10}, {0, 0, -10}})
            manager->AddEnemyHotSpot(at);
        // Spots wake once the intro is over; these came after it.
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::HACKNSLASH_BROADCAST_INTRO_FINISHED);
        // Stops at the first frame with enough enemies, or after 1200 frames (20 simulated
        // seconds). Running out is no error: `active` shows how many there really are.
        for (int i = 0; i < 1200 && Active() < enemies; ++i) Frames(1);
        Frames(300);  // they find the robot and close in
        // Taken once, when the scene has settled. The two fields don't follow later frames, while
        // Active() and Chasing() search the runtime anew on each call.
        active = Active();
        chasing = Chasing();
    }
    // Observers are dropped while `rt` still exists, as members are destroyed after this body.
    // Errors in removing the folder are ignored, so that a destructor doesn't throw over a
    // leftover file.
    ~CityWithEnemies() {
        vexor::DvNotificationCenter::instance().Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    int Active() const { return static_cast<int>(rt.FindObjectsOfType<vexor::EnemyMainGameBehaviour>().size()); }
    int Chasing() const {
        int n = 0;
        for (auto* e : rt.FindObjectsOfType<vexor::EnemyMainGameBehaviour>()) n += e->playerIsFound ? 1 : 0;
        return n;
    }
    // Steps a fixed 1/60 s whatever the real time taken, so 60 calls are one simulated second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(1.0 / 60);
    }

    engine::Runtime rt;
    int active = 0;
    int chasing = 0;

private:
    std::filesystem::path folder_;
};

}  // namespace vexor_bench
