#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// Registers the city's building templates: "BossAltarBuilding" (altar with its boss and player points, hologram,
/// fight arena and sensor), "MiniGameAltarBuilding", "GymBuilding" (tagged by their kind, each with a sensor volume
/// and a solid base), "Scenery" (a solid block the navmesh builds around) and "SpawnPoint".
void RegisterCityTemplates(engine::Runtime& runtime);

}  // namespace vexor
