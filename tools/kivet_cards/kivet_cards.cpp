// Writes one printable Kivet card per character of the fixed character order (with its portrait, name and id) and
// the promotion poster, and the target database that names each card by its character id.
//
// Usage: vexor_kivet_cards --content DIR --out DIR
//   DIR/<id>.png for every Kivet, DIR/SPC_POSTER.png, and DIR/kivets.vxt.
#include <iostream>
#include <string>
#include <vector>

#include "engine/ar/file_camera_source.h"
#include "engine/ar/target_database.h"
#include "tools/kivet_cards/kivet_card.h"

namespace {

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

    std::vector<vexor::cards::CardEntry> cards;
    std::string error;
    if (!vexor::cards::ReadCardList(content, cards, error)) return Fail(error);
    engine::ar::TargetDatabase database;
    auto keep = [&](const std::string& id, const engine::ar::CameraFrame& picture) {
        return engine::ar::WritePicture(out + "/" + id + ".png", picture, error) &&
               database.AddPicture(id, picture, error);
    };
    for (const auto& card : cards) {
        if (!keep(card.id, vexor::cards::MakeKivetCard(card.id, card.name))) return Fail(error);
    }
    if (!keep(vexor::cards::kPosterId, vexor::cards::MakePoster())) return Fail(error);
    if (!database.Save(out + "/kivets.vxt", error)) return Fail(error);
    std::cout << "wrote " << cards.size() << " Kivet cards, the poster and kivets.vxt to " << out << "\n";
    return 0;
}
