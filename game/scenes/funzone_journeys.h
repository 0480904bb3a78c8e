#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// What a visit to the fun zone left behind.
struct FunZoneVisit {
    /// The face tracker found the camera's face and a mask was put on it.
    bool faceFound = false;
    /// Photos and videos in the gallery album when the visit ended.
    int photos = 0;
    int videos = 0;
};

/// From the main menu's main panel: enters the fun zone, closes the safety message, waits for the face and its
/// mask, swipes to the next mask, taps the capture button for a photo and saves it, holds it for a video, opens the
/// gallery and reads what it lists, and goes back to the main menu. Presses and holds go through the pointer, as a
/// player's finger would.
FunZoneVisit VisitFunZone(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
