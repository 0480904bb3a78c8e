#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// Kinds of character (`CharacterData::charType`). The deck shows kinds 1, 2, 4 and 5; the others stay out of it.
struct CharacterTypes {
    /// A record that is not a character of its own: the poster, or the Kivet of a villain fought in two forms
    /// (`<id>_A` and `<id>_B`, which the deck and the scan show in its place).
    static constexpr int SCAN_ONLY = 0;
    /// A playable robot with level and experience; it has a car form when `charR_SPD` > 0.
    static constexpr int ROBOT = 1;
    /// A playable robot made of other robots (`charFUNC` names them); it has no car form.
    static constexpr int COMBINED = 2;
    /// A fighter outside the collection: plain enemies, the race rivals, the final boss.
    static constexpr int OUTSIDER = 3;
    /// A villain; scanning it again refills no energy.
    static constexpr int VILLAIN = 4;
    /// A human character taken into the city as a power-up (`charFUNC` is its effect).
    static constexpr int POWER_UP = 5;
};

/// One character of the game data, keyed by `charCID` everywhere.
struct CharacterData {
    int charNID = 0;
    std::string charCID;
    std::string charName;
    int charOrigin = 0;       ///< Series 1, 2 or 3.
    int charType = 0;         ///< One of `CharacterTypes`.
    int charPackagePose = 1;  ///< Pictures on the milk packs; more than 1 gives the keys "FRAME_" + id + "_" + n.
    int charScanVal = 0;      ///< Score announced when the player's Kivet is registered.
    int charHP = 0;
    int charATK = 0;
    int charDEF = 0;
    int charSPD = 0;
    int charEXP = 0;
    float charR_SPD = 0;  ///< Kart base top speed; 0 without a car form.
    float charR_ACC = 0;
    float charR_STR = 0;  ///< Kart steering.
    /// Power-up effect ("PWR_ATK_10_DEF_5", "PWR_RAND_1") or, for a combined robot, its parts ("INT_VXR_A_VXR_B");
    /// empty for every other kind.
    std::string charFUNC;
    std::string charStory;

    bool operator==(const CharacterData&) const = default;
};

/// The "_"-separated parts of a character code ("PWR_ATK_10" gives PWR, ATK, 10); views into `code`.
inline std::vector<std::string_view> SplitCharacterCode(std::string_view code) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = code.find('_', start);
        parts.push_back(code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace vexor
