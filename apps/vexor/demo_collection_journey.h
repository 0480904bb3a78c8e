#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace vexor {
class JourneyRunner;
}

namespace vexor::app {

/// From the main panel, or from the deck panel the menu reopened after a scan: the collection deck, where it reads
/// the detail card of `scannedCid` (a card just scanned; empty or not collected: the first collected robot) and the
/// card of a robot not yet collected (the scan hint), then the leaderboards, whose monthly and overall boards come
/// from the server with the player's own rank; back to the main panel each time.
void VisitDeckAndLeaderboards(engine::Runtime& runtime, JourneyRunner& runner, const std::string& scannedCid = {});

}  // namespace vexor::app
