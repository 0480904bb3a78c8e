#pragma once

namespace engine {
class Runtime;
}

namespace vexor {
class JourneyRunner;
}

namespace vexor::app {

/// From the main panel: opens the collection deck, reads the card of a collected robot (its detail card) and of
/// one not yet collected (the scan hint), then the leaderboards, whose monthly and overall boards come from the
/// server with the player's own rank; back to the main panel each time.
void VisitDeckAndLeaderboards(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor::app
