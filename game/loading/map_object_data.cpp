/*
 * Turns placed scene objects into plain records and writes lists of them as JSON text. A
 * constructor copies the values out of the object, so a record keeps no link to it. ToJson builds
 * the document from the records, and SaveMap logs that text and returns it without writing a file.
 */
#include "game/loading/map_object_data.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/loading/euler_angles.h"

namespace vexor {

MapObjectData::MapObjectData(const engine::GameObject& placed, std::string templateKey, int objectID)
    : templateKey(std::move(templateKey)),
      objectName(placed.name()),
      scale(placed.transform().localScale()),
      position(placed.transform().position()),
      rotation(ToEulerDegrees(placed.transform().rotation())),
      objectID(objectID) {}

// A delegating constructor can have no other initialisers, so the altar's values are assigned in
// the body, with this-> because the parameters share the members' names.
MapObjectData::MapObjectData(const engine::GameObject& placed, std::string templateKey, int objectID,
                             engine::Vec3 bosSpawnPos, engine::Vec3 playerSpawnPos, int bossSelection)
    : MapObjectData(placed, std::move(templateKey), objectID) {
    this->bosSpawnPos = bosSpawnPos;
    this->playerSpawnPos = playerSpawnPos;
    this->bossSelection = bossSelection;
}

namespace {

nlohmann::ordered_json Vector(engine::Vec3 v) {
    nlohmann::ordered_json out;
    out["x"] = v.x;
    out["y"] = v.y;
    out["z"] = v.z;
    return out;
}

}  // namespace

std::string MapObjectJsonManager::ToJson(std::span<const MapObjectData> items) {
    // Made an array explicitly, so that an empty span gives "Items": [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MapObjectData& item : items) {
        // ordered_json writes keys in the order they are inserted, where the library's default
        // json type sorts them by name, so moving these lines changes the text.
        nlohmann::ordered_json record;
        record["templateKey"] = item.templateKey;
        record["objectName"] = item.objectName;
        record["scale"] = Vector(item.scale);
        record["position"] = Vector(item.position);
        record["rotation"] = Vector(item.rotation);
        record["bosSpawnPos"] = Vector(item.bosSpawnPos);
        record["playerSpawnPos"] = Vector(item.playerSpawnPos);
        record["bossSelection"] = item.bossSelection;
        record["objectID"] = item.objectID;
        list.push_back(std::move(record));
    }
    nlohmann::ordered_json layout;
    layout["Items"] = std::move(list);
    // Names come from the scene; text that is not valid UTF-8 is written with replacement characters, never thrown.
    return layout.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string MapObjectJsonManager::SaveMap(std::span<const MapObjectData> items) {
    std::string text = ToJson(items);
    runtime().log().Info(text);
    return text;
}

}  // namespace vexor
