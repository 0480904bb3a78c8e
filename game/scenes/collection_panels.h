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
/// "Series1" to "Series3" per series with its vertical "Pages" (cards at ".../Pages/Content/<group> <n>/<id>");
/// "Scan" and "Back"; the detail card "Detail" ("Curtain", "Panel" with "Picture", "Name", "Story", "Level",
/// "XP", the stats, "Poses/Pose0.." , "Combiner" and "Close"); and the hidden combiner panel "CombinerPanel" with
/// its horizontal "Pages", the requirement slots "Required/Slot0.." and "Close". `combinerList` names its pages.
engine::GameObject* BuildDeckPanel(engine::Runtime& runtime, engine::GameObject* canvas,
                                   const std::array<std::string, 4>& milkGlasses,
                                   const std::vector<std::string>& combinerList);

/// "LeaderboardPanel" under `canvas`: tabs "Tabs/Monthly" and "Tabs/Overall"; the boards "Monthly" and "Overall",
/// each with a header, "Rows" and the player's own "YourRank"; "Site" (the competition's site) and "Back". Also
/// registers the row template.
engine::GameObject* BuildLeaderboardPanel(engine::Runtime& runtime, engine::GameObject* canvas);

}  // namespace vexor
