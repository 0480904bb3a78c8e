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
    /// The run scores that give one, two and three stars, ascending (the colosseum's); empty when the map has none.
    std::vector<int> starScores;

    /// Reads {"stageMap": [...], "starScores": [a, b, c]} (or the layout writer's {"Items": [...]}); vectors as
    /// [x, y, z] or {"x","y","z"}; star scores, when given, are three whole numbers from 0, each above the last.
    /// Answers nothing and fills `error` for text that is not such a layout.
    static std::optional<MapDataSO> FromJson(std::string_view json, std::string* error = nullptr);
    /// The layout of a loaded asset: a decoded `MapDataSO`, or a data asset holding its JSON.
    static std::optional<MapDataSO> FromAsset(const engine::Asset& asset, std::string* error = nullptr);
};

}  // namespace vexor
