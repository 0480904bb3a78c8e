// Writes one printable Kivet card per character of the fixed character order (with its portrait, name and id) and
// the promotion poster, and the target database that names each card by its character id.
//
// Usage: vexor_kivet_cards --content DIR [--out DIR] [--database FILE]
//   --out: DIR/<id>.png for every Kivet, DIR/SPC_POSTER.png, and DIR/kivets.vxt;
//   --database: only the target database, at FILE (the content build's Kivet database).
// The database holds no time or path, and its features come from fixed parameters: the same cards always make the
// same bytes.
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
    std::string content, out, databaseFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--content")
            content = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--database")
            databaseFile = argv[i + 1];
        else
            return Fail("unknown option " + flag);
    }
    if (argc % 2 == 0) return Fail(std::string("option ") + argv[argc - 1] + " needs a value");
    if (content.empty() || (out.empty() && databaseFile.empty()))
        return Fail("usage: vexor_kivet_cards --content DIR [--out DIR] [--database FILE]");

    std::vector<vexor::cards::CardEntry> cards;
    std::string error;
    if (!vexor::cards::ReadCardList(content, cards, error)) return Fail(error);
    engine::ar::TargetDatabase database;
    auto keep = [&](const std::string& id, const engine::ar::CameraFrame& picture) {
        return (out.empty() || engine::ar::WritePicture(out + "/" + id + ".png", picture, error)) &&
               database.AddPicture(id, picture, error);
    };
    if (!vexor::cards::PrintAll(cards, keep)) return Fail(error);
    if (!out.empty()) {
        if (!database.Save(out + "/kivets.vxt", error)) return Fail(error);
        std::cout << "wrote " << cards.size() << " Kivet cards, the poster and kivets.vxt to " << out << "\n";
    }
    if (!databaseFile.empty()) {
        if (!database.Save(databaseFile, error)) return Fail(error);
        std::cout << "wrote the target database of " << cards.size() << " Kivet cards and the poster to "
                  << databaseFile << "\n";
    }
    return 0;
}
