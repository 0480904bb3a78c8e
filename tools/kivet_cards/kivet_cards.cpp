// Writes one printable Kivet card per character of the fixed character order (and the promotion poster), and the
// target database that names each card by its character id.
//
// Usage: vexor_kivet_cards --content DIR --out DIR
//   DIR/<id>.png for every Kivet, DIR/SPC_POSTER.png, and DIR/kivets.vxt.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ar/file_camera_source.h"
#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"

namespace {

/// A stable seed per id, so the same id always prints the same card.
std::uint32_t Seed(const std::string& id) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : id)
        h = (h ^ c) * 16777619u;
    return h;
}

int Fail(const std::string& why) {
    std::cerr << "vexor_kivet_cards: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--content")
            content = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
        else
            return Fail("unknown option " + flag);
    }
    if (content.empty() || out.empty()) return Fail("usage: vexor_kivet_cards --content DIR --out DIR");

    std::ifstream orderFile(content + "/data/kivet_order.json");
    const auto order = nlohmann::json::parse(orderFile, nullptr, false);
    if (order.is_discarded() || !order.is_object()) return Fail("cannot read " + content + "/data/kivet_order.json");
    std::vector<std::string> ids;
    for (const char* group : {"robots", "bosses", "humans"}) {
        if (!order.contains(group) || !order[group].is_array()) return Fail(std::string("no list of ") + group);
        for (const auto& id : order[group]) {
            if (!id.is_string()) return Fail(std::string("a non-text id among the ") + group);
            ids.push_back(id.get<std::string>());
        }
    }

    engine::ar::TargetDatabase database;
    std::string error;
    auto card = [&](const std::string& id, int width, int height) {
        const auto picture = engine::ar::GeneratePatternPicture(Seed(id), width, height, id);
        return engine::ar::WritePicture(out + "/" + id + ".png", picture, error) &&
               database.AddPicture(id, picture, error);
    };
    for (const auto& id : ids) {
        if (!card(id, 420, 600)) return Fail(error);
    }
    if (!card("SPC_POSTER", 840, 600)) return Fail(error);
    if (!database.Save(out + "/kivets.vxt", error)) return Fail(error);
    std::cout << "wrote " << ids.size() << " Kivet cards, the poster and kivets.vxt to " << out << "\n";
    return 0;
}
