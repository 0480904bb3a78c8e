/*
 * Maps a scene name to the asset labels to size-check, the labels to load and two flag numbers.
 * The table is constant; what depends on the player's choice is stored as a LabelSource and filled
 * in from a LabelSelection at each query. The queries go through Find, and the two label lists
 * then through ResolveAll and Resolve.
 */
#include "game/loading/loading_label_table.h"

#include <array>

namespace vexor {

namespace {

using S = LabelSource;

// Keeps a view, not a copy, so the text must outlive the table; string literals do.
constexpr LabelEntry Fixed(std::string_view text) {
    return {S::Fixed, text};
}
// These four carry no text of their own, because Resolve reads their label from the selection.
constexpr LabelEntry kCID{S::SelectedCID, {}};
constexpr LabelEntry kPose{S::SelectedCIDPose, {}};
constexpr LabelEntry kImg{S::SelectedCharImg, {}};
constexpr LabelEntry kImgLarge{S::SelectedCharImgLarge, {}};

// The menu's two lists hold the same labels in opposite order, and ResolveAll preserves that
// order.
constexpr std::array kMenuCheck = {Fixed("MainMenu_Scene"), Fixed("Vexor3D_Pose")};
constexpr std::array kMenuLoad = {Fixed("Vexor3D_Pose"), Fixed("MainMenu_Scene")};
constexpr std::array kScanKivets = {Fixed("ScanKivets_Scene")};
constexpr std::array kFunZone = {Fixed("FunZone_Scene")};
constexpr std::array kScanPoster = {Fixed("ScanPoster_Scene")};
// A level's check list also covers labels its load list leaves out, here the racing car and the
// city race. The matching mini-game row has an empty check list of its own, and levels 2 and 3
// pair with theirs in the same way.
constexpr std::array kLevel1Check = {kCID, Fixed("Vexor3D_RacingCar"), Fixed("VexorCoreGame_Level1"),
                                     Fixed("VexorMiniGame_CityRace")};
constexpr std::array kLevel1Load = {Fixed("VexorCoreGame_Level1"), kCID, kImg, kImgLarge};
constexpr std::array kLevel2Check = {kCID, Fixed("VexorCoreGame_Level2"), Fixed("VexorMiniGame_Colloseum")};
constexpr std::array kLevel2Load = {Fixed("VexorCoreGame_Level2"), kCID, kImg, kImgLarge};
constexpr std::array kLevel3Check = {kCID, Fixed("VexorCoreGame_Level3"), Fixed("VexorMiniGame_AcrobaticRace")};
constexpr std::array kLevel3Load = {Fixed("VexorCoreGame_Level3"), kCID, kImg, kImgLarge};
constexpr std::array kCityRace = {Fixed("Vexor_Frames"), Fixed("Vexor3D_RacingCar"), Fixed("VexorMiniGame_CityRace"),
                                  kImg, kImgLarge};
constexpr std::array kAcrobaticRace = {Fixed("Vexor_Frames"), Fixed("VexorMiniGame_AcrobaticRace"), kImg, kImgLarge};
constexpr std::array kColloseum = {Fixed("VexorMiniGame_Colloseum"), kCID, kImg, kImgLarge};
constexpr std::array kDanceGym = {kPose, kImgLarge, kImg, Fixed("BrivantaGym_VexorDance")};
constexpr std::array kPumpUpGym = {kPose, kImgLarge, kImg, Fixed("BrivantaGym_VexorPumpUp")};
constexpr std::array kChainReaction = {kImgLarge, kImg, Fixed("BrivantaGym_VexorChainReaction")};
constexpr std::array kFinalBattle = {Fixed("VexorCoreGame_FinalBattle"), kCID, kImg, kImgLarge};
constexpr std::array kGlider = {Fixed("VexorMiniGame_Glider")};

// For scenes that have labels to load but none to size-check; their rows carry -1 for both flags.
constexpr std::span<const LabelEntry> kNone{};

// Rows only view the arrays above, which therefore need static lifetime. The two numbers of a row
// are not interchangeable: ScanKivets_Scene has 0 and -1, and shares that 0 with MainMenu_Scene.
const std::array kTable = {
    SceneLabels{"MainMenu_Scene", kMenuCheck, 0, 0, kMenuLoad},
    SceneLabels{"ScanKivets_Scene", kScanKivets, 0, -1, kScanKivets},
    SceneLabels{"ScanPoster_Scene", kScanPoster, 2, 2, kScanPoster},
    SceneLabels{"FunZone_Scene", kFunZone, 1, 1, kFunZone},
    SceneLabels{"VexorCoreGame_Level1", kLevel1Check, 3, 3, kLevel1Load},
    SceneLabels{"VexorCoreGame_Level2", kLevel2Check, 4, 4, kLevel2Load},
    SceneLabels{"VexorCoreGame_Level3", kLevel3Check, 5, 5, kLevel3Load},
    SceneLabels{"VexorMiniGame_CityRace", kNone, -1, -1, kCityRace},
    SceneLabels{"VexorMiniGame_Colloseum", kNone, -1, -1, kColloseum},
    SceneLabels{"VexorMiniGame_AcrobaticRace", kNone, -1, -1, kAcrobaticRace},
    SceneLabels{"BrivantaGym_VexorDance", kNone, -1, -1, kDanceGym},
    SceneLabels{"BrivantaGym_VexorPumpUp", kNone, -1, -1, kPumpUpGym},
    SceneLabels{"BrivantaGym_VexorChainReaction", kNone, -1, -1, kChainReaction},
    SceneLabels{"VexorCoreGame_FinalBattle", kNone, -1, -1, kFinalBattle},
    SceneLabels{"VexorMiniGame_Glider", kNone, -1, -1, kGlider},
};

// Yields one label per entry in table order, without dropping duplicates or blanks, so an empty
// selection field becomes an empty label.
std::vector<std::string> ResolveAll(std::span<const LabelEntry> entries, const LabelSelection& selection) {
    std::vector<std::string> labels;
    labels.reserve(entries.size());
    for (const LabelEntry& entry : entries)
        labels.push_back(LoadingLabelTable::Resolve(entry, selection));
    return labels;
}

}  // namespace

std::span<const SceneLabels> LoadingLabelTable::Entries() {
    return kTable;
}

// Compares names exactly, including case, and returns the first match, so a second row for the
// same scene would never be found. The pointer refers to the static table and is null for an
// unlisted scene.
const SceneLabels* LoadingLabelTable::Find(std::string_view scene) {
    for (const SceneLabels& entry : kTable)
        if (entry.scene == scene) return &entry;
    return nullptr;
}

std::vector<std::string> LoadingLabelTable::SizeCheckLabels(std::string_view scene, const LabelSelection& selection) {
    const SceneLabels* entry = Find(scene);
    // An unlisted scene gives the same empty list as a row with kNone; use Find to tell them
    // apart.
    return entry ? ResolveAll(entry->sizeCheckLabels, selection) : std::vector<std::string>{};
}

std::vector<std::string> LoadingLabelTable::LoadLabels(std::string_view scene, const LabelSelection& selection) {
    const SceneLabels* entry = Find(scene);
    return entry ? ResolveAll(entry->loadLabels, selection) : std::vector<std::string>{};
}

int LoadingLabelTable::CheckFlag(std::string_view scene) {
    const SceneLabels* entry = Find(scene);
    // Here too -1 has two sources, an unlisted scene or a row that holds -1, so check for it
    // before using the result as an index.
    return entry ? entry->checkFlag : -1;
}

int LoadingLabelTable::DoneFlag(std::string_view scene) {
    const SceneLabels* entry = Find(scene);
    return entry ? entry->doneFlag : -1;
}

std::string LoadingLabelTable::Resolve(const LabelEntry& entry, const LabelSelection& selection) {
    switch (entry.source) {
        case LabelSource::Fixed:
            return std::string(entry.text);
        case LabelSource::SelectedCID:
            return selection.selectedCID;
        case LabelSource::SelectedCIDPose:
            // A selectedCID of "A1" gives "A1_POSE"; an empty one gives just "_POSE".
            return selection.selectedCID + "_POSE";
        case LabelSource::SelectedCharImg:
            return selection.selectedCharImg;
        case LabelSource::SelectedCharImgLarge:
            return selection.selectedCharImgLarge;
    }
    // Reached only when the source matches none of the cases; the label is then empty.
    return {};
}

}  // namespace vexor
