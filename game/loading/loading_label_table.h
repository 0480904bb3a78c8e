#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// Where a label of the table comes from: written out, or one of the player's selections.
enum class LabelSource {
    Fixed,                 ///< the entry's own text
    SelectedCID,           ///< the game master's `selectedCID`
    SelectedCIDPose,       ///< `selectedCID` + "_POSE"
    SelectedCharImg,       ///< `selectedCharImg`
    SelectedCharImgLarge,  ///< `selectedCharImgLarge`
};

/// One label of the table, before the selections are filled in.
struct LabelEntry {
    LabelSource source = LabelSource::Fixed;
    std::string_view text;
};

/// The selections a scene's labels may name.
struct LabelSelection {
    std::string selectedCID;
    std::string selectedCharImg;
    std::string selectedCharImgLarge;
};

/// What the loading scene does for one target scene.
struct SceneLabels {
    std::string_view scene;
    /// Asset groups whose download size is checked (and downloaded when missing), in order, while `checkFlag` is
    /// clear.
    std::span<const LabelEntry> sizeCheckLabels;
    /// The `checkedUpdate` entry that, once set, skips the size check; -1: the scene has no size check.
    int checkFlag = -1;
    /// The entry a finished download sets; -1: none. The scan shares the main menu's flag without ever setting it.
    int doneFlag = -1;
    /// Asset groups loaded into the registry on every visit, in order.
    std::span<const LabelEntry> loadLabels;
};

/// The asset groups each scene needs. A city level's size check also covers the mini-game entered from it, which
/// therefore never checks sizes itself. A scene without an entry (the start-up and login scenes, the loading scene)
/// needs no group.
class LoadingLabelTable {
public:
    /// Every scene with groups, in the order of the scene table.
    static std::span<const SceneLabels> Entries();
    /// The entry of `scene`, or null for a scene that needs no group.
    static const SceneLabels* Find(std::string_view scene);

    /// The size-check labels of `scene` with the selections filled in; empty when it has none.
    static std::vector<std::string> SizeCheckLabels(std::string_view scene, const LabelSelection& selection);
    /// The load labels of `scene` with the selections filled in; empty when it has none.
    static std::vector<std::string> LoadLabels(std::string_view scene, const LabelSelection& selection);
    static int CheckFlag(std::string_view scene);
    static int DoneFlag(std::string_view scene);

    static std::string Resolve(const LabelEntry& entry, const LabelSelection& selection);
};

}  // namespace vexor
