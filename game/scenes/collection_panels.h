#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// "DeckPanel" under `canvas`, laid out for 1280x720: "Title"; tabs "Tabs/Series1" to "Series3"; one panel
/// "Series1" to "Series3" per series with its vertical "Pages" and arrows "Up" and "Down" (cards at
/// ".../Pages/Content/<group> <page number>/<id>"); "Scan" and "Back"; the detail card "Detail" ("Curtain", and
/// "Panel" with "Picture", "Name", "Story", "Level", "XP", the stats, "Poses/Pose0" to "Pose2", "Combiner" and
/// "Close"), closed; and the hidden combiner panel "CombinerPanel" with its horizontal "Pages", arrows "Previous"
/// and "Next", the requirement slots "Required/Slot0" to "Slot2" and "Close". `combinerList` names its pages.
engine::GameObject* BuildDeckPanel(engine::Runtime& runtime, engine::GameObject* canvas,
                                   const std::array<std::string, 4>& milkGlasses,
                                   const std::vector<std::string>& combinerList);

/// "LeaderboardPanel" under `canvas`: tabs "Tabs/Monthly" and "Tabs/Overall"; the boards "Monthly" and "Overall",
/// each with a header, "Rows" and the player's own "YourRank"; "Site" (the competition's site) and "Back". Also
/// registers the row template.
engine::GameObject* BuildLeaderboardPanel(engine::Runtime& runtime, engine::GameObject* canvas);

}  // namespace vexor
