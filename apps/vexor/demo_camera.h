#pragma once

#include <filesystem>
#include <string>

#include "tools/kivet_cards/kivet_card.h"

namespace vexor::app {

/// The Kivet the demo's camera shows: a robot the demo player has not collected at the start.
inline constexpr const char* kDemoCardId = "VXR_RIVET";

/// What the demo's camera shows: a video of a printed card and then the poster, and the front camera's video. The
/// scan scenes recognise them with the content's Kivet target database, like any printed card.
struct DemoCamera {
    std::filesystem::path video;
    /// A video for the front camera: a drawn face that turns and moves, leaves the view and comes back.
    std::filesystem::path faceVideo;
};

/// Makes, under `folder`, a short video of the card of `cardId` (named `cardName`, printed as the card tool prints
/// it) warped in perspective, moved across the view and partly covered by a thumb over a room's backdrop, then the
/// poster; and the front camera's face video. Everything is drawn from fixed seeds, so every run writes the same
/// frames. False with `error` set when a file cannot be made.
bool MakeDemoCamera(const std::filesystem::path& folder, const std::string& cardId, const std::string& cardName,
                    DemoCamera& camera, std::string& error);

}  // namespace vexor::app
