#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/loading/map_object_data.h"

namespace engine {
class Asset;
}

namespace vexor {

/// A level's map layout (the data asset "<scene>_MapData"): the placed objects in order.
struct MapDataSO {
    std::vector<MapObjectData> stageMap;

    /// Reads {"stageMap": [...]} (or the layout writer's {"Items": [...]}); vectors as [x, y, z] or {"x","y","z"}.
    /// Answers nothing and fills `error` for text that is not such a layout.
    static std::optional<MapDataSO> FromJson(std::string_view json, std::string* error = nullptr);
    /// The layout of a loaded asset: a decoded `MapDataSO`, or a data asset holding its JSON.
    static std::optional<MapDataSO> FromAsset(const engine::Asset& asset, std::string* error = nullptr);
};

}  // namespace vexor
