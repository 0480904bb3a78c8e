/*
 * Turns a level's layout text into a MapDataSO, or takes over one that is already decoded.
 * FromAsset picks the route by the asset's type and hands JSON text to FromJson, which reads the
 * entries in file order and then the optional star scores. Problems inside FromJson are thrown as
 * exceptions and caught at its end, so a caller gets a whole layout or none.
 */
#include "game/city/map_data_so.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"

namespace vexor {

namespace {
engine::Vec3 ReadVec3(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    // A missing or null key is accepted and gives the default vector; a value of the wrong shape
    // throws and so rejects the whole layout.
    if (it == j.end() || it->is_null()) return {};
    if (it->is_array()) {
        if (it->size() != 3) throw std::runtime_error(std::string(key) + " needs three numbers");
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    if (it->is_object()) return {it->value("x", 0.0f), it->value("y", 0.0f), it->value("z", 0.0f)};
    throw std::runtime_error(std::string(key) + " is not a vector");
}
}  // namespace

std::optional<MapDataSO> MapDataSO::FromJson(std::string_view json, std::string* error) {
    try {
        const nlohmann::json root = nlohmann::json::parse(json);
        const nlohmann::json* list = nullptr;
        // When both keys are present, stageMap wins and Items is not read.
        if (root.contains("stageMap")) list = &root["stageMap"];
        else if (root.contains("Items")) list = &root["Items"];
        if (!list || !list->is_array()) throw std::runtime_error("no list \"stageMap\"");
        MapDataSO map;
        for (const auto& item : *list) {
            MapObjectData o;
            o.templateKey = item.value("templateKey", std::string());
            o.objectName = item.value("objectName", std::string());
            // An absent scale must mean full size, so it is handled before ReadVec3 can answer
            // with its own default.
            o.scale = item.contains("scale") ? ReadVec3(item, "scale") : engine::Vec3::One();
            o.position = ReadVec3(item, "position");
            o.rotation = ReadVec3(item, "rotation");
            o.bosSpawnPos = ReadVec3(item, "bosSpawnPos");
            o.playerSpawnPos = ReadVec3(item, "playerSpawnPos");
            o.bossSelection = item.value("bossSelection", 0);
            o.objectID = item.value("objectID", 0);
            if (o.objectName.empty()) throw std::runtime_error("an entry without \"objectName\"");
            map.stageMap.push_back(std::move(o));
        }
        if (const auto stars = root.find("starScores"); stars != root.end()) {
            if (!stars->is_array() || stars->size() != 3)
                throw std::runtime_error("\"starScores\" needs three scores");
            for (const auto& score : *stars) {
                // The range is checked as long long before the value is read as int, so a huge
                // number is refused instead of being cut down.
                if (!score.is_number_integer() || score.get<long long>() < 0 || score.get<long long>() > 1000000000)
                    throw std::runtime_error("a star score is not a whole number from 0");
                const int value = score.get<int>();
                // Equal scores are refused as well: 100, 200, 200 fails at the third.
                if (!map.starScores.empty() && value <= map.starScores.back())
                    throw std::runtime_error("star scores must rise");
                map.starScores.push_back(value);
            }
        }
        return map;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<MapDataSO> MapDataSO::FromAsset(const engine::Asset& asset, std::string* error) {
    if (const auto* map = asset.As<MapDataSO>()) return *map;
    if (const auto* data = asset.As<engine::DataAsset>()) return FromJson(data->json, error);
    if (error) *error = "the asset is not a map layout";
    return std::nullopt;
}

}  // namespace vexor
