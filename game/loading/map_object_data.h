#pragma once

#include <span>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// One placed object of a map layout. The names "PlayerSpawn", "EnemySpawn", "BossAltar", "MiniGameAltar" and
/// "GymBuilding" mark special entries.
struct MapObjectData {
    std::string templateKey;  ///< Registry key of the object's template.
    std::string objectName;
    engine::Vec3 scale;
    engine::Vec3 position;
    engine::Vec3 rotation;  ///< Euler angles in degrees.
    engine::Vec3 bosSpawnPos;
    engine::Vec3 playerSpawnPos;
    int bossSelection = 0;
    int objectID = 0;

    MapObjectData() = default;
    /// From a placed object (its name, local scale, world position and rotation); spawn positions zero.
    MapObjectData(const engine::GameObject& placed, std::string templateKey, int objectID);
    /// The same with the spawn positions and the boss selection of an altar.
    MapObjectData(const engine::GameObject& placed, std::string templateKey, int objectID, engine::Vec3 bosSpawnPos,
                  engine::Vec3 playerSpawnPos, int bossSelection);

    bool operator==(const MapObjectData&) const = default;
};

/// Writes map layouts: an object whose one member "Items" holds the records, fields in their order, vectors as
/// {"x", "y", "z"}, pretty-printed with four spaces. The game only writes layouts; the map data asset reads them.
class MapObjectJsonManager : public engine::Component {
public:
    /// The layout text of `items`, also written to the log.
    std::string SaveMap(std::span<const MapObjectData> items);
    static std::string ToJson(std::span<const MapObjectData> items);
};

}  // namespace vexor
