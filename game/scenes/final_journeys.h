#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// Fights the final battle in the arena the runner has just entered, as a player would, through the arena's
/// buttons, the on-screen stick and taps on the arena. Against the boss: from afar it shoots at the shield while
/// no missile flies and steps aside from the missiles, walks up to the boss while the shield is broken and swings
/// at it, and backs off when the shield comes back. Against the three enemies: it taps the nearest one standing
/// to select it, shoots at it while it comes and swings at it once it is close. Ends when a health bar empties
/// (the result panel names who won and the stars), then leaves with the result panel's button for the main menu.
void PlayFinalBattle(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
