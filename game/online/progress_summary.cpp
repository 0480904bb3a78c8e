/*
 * Writes a player's progress as one line of text whose parts each end in '|'. The overload taking
 * a PlayerData copies stars and levels into plain containers and passes them to the other
 * overload, the one place here that knows the layout.
 */
#include "game/online/progress_summary.h"

#include "game/progress/player_data.h"

namespace vexor {

std::string BuildProgressSummary(int appVersion, int saveDataVersion, const std::array<MapSlotStars, 4>& mapSlots,
                                 const std::vector<std::pair<std::string, int>>& characters) {
    std::string text =
        "appVersion_" + std::to_string(appVersion) + "|saveDataVersion_" + std::to_string(saveDataVersion) + "|";
    for (std::size_t m = 0; m < mapSlots.size(); ++m) {
        const auto& slot = mapSlots[m];
        // Slot 0 with 3 gym stars, 2 mini-game stars and boss stars 1, 0, 0 becomes
        // "map00_3_2_1_0_0|".
        text +=
            "map0" + std::to_string(m) + "_" + std::to_string(slot.gymStar) + "_" + std::to_string(slot.miniGameStar);
        for (int star : slot.bossStars)
            text += "_" + std::to_string(star);
        text += "|";
    }
    for (const auto& [cid, level] : characters)
        text += cid + "_" + std::to_string(level) + "|";
    return text;
}

std::string BuildProgressSummary(int appVersion, int saveDataVersion, const PlayerData& player) {
    std::array<MapSlotStars, 4> slots{};
    for (std::size_t m = 0; m < slots.size(); ++m) {
        const auto& map = player.mainMapData[m];
        slots[m] = {
            map.vexorGymStar, map.vexorMiniGameStar, {map.bosBattleStar01, map.bosBattleStar02, map.bosBattleStar03}};
    }
    std::vector<std::pair<std::string, int>> characters;
    characters.reserve(player.kivetsDatas.size());
    // Characters keep the iteration order of kivetsDatas, so that container decides their order in
    // the text.
    for (const auto& [cid, data] : player.kivetsDatas)
        characters.emplace_back(cid, data.lv);
    return BuildProgressSummary(appVersion, saveDataVersion, slots, characters);
}

}  // namespace vexor
