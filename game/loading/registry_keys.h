#pragma once

#include <string>
#include <string_view>

namespace vexor {

/// The names under which the loading scene's registry (`GameMaster::loadedObjects`) holds assets: the contract
/// between the content and the code. Keys are the assets' own names in the catalogue; an image group's label and
/// the name of its one picture coincide.
struct RegistryKeys {
    static constexpr std::string_view kGameData = "GameData";
    static constexpr std::string_view kServerMessageData = "ServerMessageData";
    static constexpr std::string_view kLeaderboardMessageData = "LeaderboardMessageData";
    static constexpr std::string_view kCityRacingTrack = "City Racing Track";
    static constexpr std::string_view kHoloConsole = "Holo Console";

    /// A character's playable model: its id itself.
    static std::string Model(std::string_view cid) { return std::string(cid); }
    static std::string Pose(std::string_view cid) { return std::string(cid) + "_POSE"; }
    /// The frame picture; a character with more than one package pose has one per pose and shows the first.
    static std::string Frame(std::string_view cid, bool multiPose = false) {
        return "FRAME_" + std::string(cid) + (multiPose ? "_0" : "");
    }
    static std::string Detail(std::string_view name) { return "DETAIL_" + std::string(name); }
    static std::string Combined(std::string_view name) { return "COMB_" + std::string(name); }
    static std::string PowerUpCard(std::string_view markerName) { return "POWER_" + std::string(markerName); }
    static std::string Mask(std::string_view faceName) { return std::string(faceName) + "_MASK"; }
    static std::string MaskIcon(std::string_view faceName) { return std::string(faceName) + "_MASKICON"; }
};

}  // namespace vexor
