#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/information_window_client.h"
#include "game/progress/core_map_state_data.h"

namespace engine {
class GameObject;
}

namespace vexor {

class BuildingBehaviour;
struct MapDataSO;
struct MapObjectData;

/// Lays a city level out from its map layout, places the three boss altars and the mini-game altar on spots drawn
/// on the first visit of a run (kept in the run state, so later visits show them where they were, used ones
/// unusable), points guide arrows at the facilities, and offers a facility when the player walks up to it: the boss
/// battle, the map's mini-game, its gym game or the scan of a locked boss.
class BuildingManagerBehaviour : public engine::Component {
public:
    bool generateEnv = true;
    engine::GameObject* buildingContainer = nullptr;
    /// Registry keys of the arrow templates: 0 boss altar, 1 gym, 2 mini-game altar.
    std::array<std::string, 3> arrowTemplates{"Arrow Boss", "Arrow Gym", "Arrow MiniGame"};
    int enemyCount = 0;
    BuildingData buildingData;
    std::vector<BuildingData> randomizedBuildings;
    VexorState playerState = VexorState::VexorState_CAR;
    /// False once the player's robot has fallen: the run is over, so no facility is offered and an offer still
    /// showing is taken away (leaving would cut the run's result and score send short).
    bool playerAlive = true;
    int gymID = 0;
    int miniGameID = 0;
    std::vector<engine::GameObject*> buildingObjects;
    InformationWindowClient infoWindow{this};

    void PopulateBuidings(const MapDataSO& mapData, bool isColoseum);

    /// "City", "Countryside", "RockyTerrain" for levels 1, 2 and any other scene.
    static const char* MapWord(const std::string& sceneName);
    static int MapIndex(const std::string& sceneName);
    static const char* MiniGameScene(int mapIndex);
    static const char* GymScene(int mapIndex);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine AltarPlacement();
    engine::GameObject* Place(const std::string& templateKey, const std::string& name, engine::Vec3 position,
                              engine::Vec3 rotation, engine::Vec3 scale);
    void OnIntroFinished(DvSender, const DvPayload&);
    void OnChangeOffset(DvSender, const DvPayload& e);
    void OnNearEnemyCount(DvSender, const DvPayload& e);
    void OnWalkIn(DvSender, const DvPayload& e);
    void OnPlayerDead(DvSender, const DvPayload&);
    void OnInfoWindowResponse(DvSender, const DvPayload& e);
    void Post(const DvName& name, const DvPayload& e = {});
    void Observe(bool on);

    /// An offer with OK and Cancel (windows 1 to 4) is showing.
    bool offerShown = false;
};

}  // namespace vexor
