#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace vexor {
class JourneyRunner;
}

namespace vexor::app {

/// How a scan of a Kivet card went, as the scan scene told the player.
enum class ScanOutcome { None, Unlocked, Refilled, AlreadyRefilledToday };

/// From the main menu's main panel: opens the deck, presses its "Scan Kivets", waits in the scan scene until the
/// camera's card is recognised and its message shown, closes the message and goes back, ending in the deck panel
/// the menu reopens. `cardId` is the card the camera shows; its name is read from the game data.
ScanOutcome ScanKivetCard(engine::Runtime& runtime, JourneyRunner& runner, const std::string& cardId);

}  // namespace vexor::app
