#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/kivet_cards/kivet_card.h"

namespace vexor::app {

/// The Kivet the demo's camera shows: a robot the demo player has not collected at the start.
inline constexpr const char* kDemoCardId = "VXR_RIVET";

/// What the demo's camera needs: a video of a printed card and then the poster, and the target database that names
/// them; and the front camera's video.
struct DemoCamera {
    std::filesystem::path video;
    /// The folder the scan scenes read their target database from (it holds "kivets.vxt").
    std::filesystem::path packagedFolder;
    /// A video for the front camera: a drawn face that turns and moves, leaves the view and comes back.
    std::filesystem::path faceVideo;
};

/// Makes, under `folder`, a short video of the card of `cardId` (named `cardName`, printed as the card tool prints
/// it) warped in perspective, moved across the view and partly covered by a thumb over a room's backdrop, and the
/// target database holding that card and the poster; and the front camera's face video. Everything is drawn from
/// fixed seeds, so every run writes the same frames. False with `error` set when a file cannot be made.
bool MakeDemoCamera(const std::filesystem::path& folder, const std::string& cardId, const std::string& cardName,
                    DemoCamera& camera, std::string& error);

/// Replaces the target database of `camera` with one of every card of `cards` and the poster, as the card tool
/// prints them, so that any printed card held in front of a real camera is recognised. False with `error` set.
bool AddEveryCard(const std::vector<cards::CardEntry>& cards, DemoCamera& camera, std::string& error);

}  // namespace vexor::app
