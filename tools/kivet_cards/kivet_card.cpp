#include "tools/kivet_cards/kivet_card.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ar/synthetic_view.h"

namespace vexor::cards {

std::uint32_t CardSeed(const std::string& id) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : id)
        h = (h ^ c) * 16777619u;
    return h;
}

engine::ar::CameraFrame MakeKivetCard(const std::string& id, const std::string& name) {
    return engine::ar::GeneratePortraitCard(CardSeed(id), kCardWidth, kCardHeight, name, id);
}

engine::ar::CameraFrame MakePoster() {
    return engine::ar::GeneratePatternPicture(CardSeed(kPosterId), 2 * kCardWidth, kCardHeight, kPosterId);
}

bool ReadCardList(const std::string& contentFolder, std::vector<CardEntry>& cards, std::string& error) {
    auto read = [&](const std::string& file, nlohmann::json& out) {
        std::ifstream in(contentFolder + "/data/" + file);
        out = nlohmann::json::parse(in, nullptr, false);
        if (out.is_discarded() || !out.is_object()) {
            error = "cannot read " + contentFolder + "/data/" + file;
            return false;
        }
        return true;
    };
    nlohmann::json order, data;
    if (!read("kivet_order.json", order) || !read("game_data.json", data)) return false;
    std::map<std::string, std::string> names;
    if (data.contains("characterDatas") && data["characterDatas"].is_array()) {
        for (const auto& c : data["characterDatas"]) {
            if (c.is_object() && c.value("charCID", "") != "") names[c["charCID"]] = c.value("charName", "");
        }
    }
    cards.clear();
    for (const char* group : {"robots", "bosses", "humans"}) {
        if (!order.contains(group) || !order[group].is_array()) {
            error = std::string("kivet_order.json has no list of ") + group;
            return false;
        }
        for (const auto& id : order[group]) {
            if (!id.is_string()) {
                error = std::string("kivet_order.json has a non-text id among the ") + group;
                return false;
            }
            const std::string cid = id.get<std::string>();
            auto name = names.find(cid);
            if (name == names.end()) name = names.find(cid + "_A");
            cards.push_back({cid, name == names.end() ? cid : name->second});
        }
    }
    return true;
}

bool PrintAll(const std::vector<CardEntry>& cards,
              const std::function<bool(const std::string& id, const engine::ar::CameraFrame& picture)>& use) {
    for (const auto& card : cards)
        if (!use(card.id, MakeKivetCard(card.id, card.name))) return false;
    return use(kPosterId, MakePoster());
}

}  // namespace vexor::cards
