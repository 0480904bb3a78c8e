/*
 * Plays one visit to the fun zone with simulated pointer input and reports what it saw. Control
 * runs in a straight line: enter, wait for a mask, swipe, take a photo, record a video, list the
 * gallery, leave. The runner does the presses and waits and holds the pass or fail state; the
 * scene's own components are read just to check results. The order matters, since the preview of
 * one capture must be closed before the next hold.
 */
#include "game/scenes/funzone_journeys.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/ar/funzone_gallery_behaviour.h"
#include "game/ar/funzone_manager.h"
#include "game/ar/object_3d.h"
#include "game/scenes/journey_runner.h"

namespace vexor {
namespace {

constexpr const char* kCapture = "Canvas/Capture";

/// Holds the capture button with a finger for `seconds` of simulated time, then lifts it.
bool HoldCapture(engine::Runtime& runtime, JourneyRunner& runner, double seconds) {
    auto* rect = engine::UIQuery::Find<engine::UIRect>(runtime, kCapture);
    auto* pointer = runtime.FindService<engine::EventSystem>();
    if (!rect || !pointer) return runner.Expect(false, "a capture button to hold");
    const engine::ScreenRect area = rect->Screen();
    // The press lands in the middle of the button: with its lower corner at (270, 30) and a size
    // of (180, 180), the finger goes to (360, 120).
    const engine::Vec2 centre = area.min + area.size * 0.5f;
    pointer->PointerDown(0, centre);
    runner.Advance(seconds);
    // The result of the hold is ignored, so the finger is lifted even when advancing failed;
    // otherwise pointer 0 would stay down for the later presses.
    pointer->PointerUp(0, centre);
    return runner.Advance(0.1);
}

/// The mask shown now, by its face id; empty when none is.
std::string ShownMask(const FunzoneManager& manager) {
    // The two lists run in parallel by index, so the loop stops at the shorter one. Null entries
    // are skipped and the first active mask wins.
    for (std::size_t i = 0; i < manager.facesList.size() && i < manager.faceCID.size(); ++i)
        if (manager.facesList[i] && manager.facesList[i]->activeInHierarchy()) return manager.faceCID[i];
    return {};
}

}  // namespace

FunZoneVisit VisitFunZone(engine::Runtime& runtime, JourneyRunner& runner) {
    FunZoneVisit visit;
    runner.Note("the fun zone: a mask on the face, a photo, a video and the gallery");
    runner.PressWhenReady("Canvas/MainPanel/FunZone");
    if (!runner.WaitForScene("FunZone_Scene", 120)) return visit;
    runner.WaitForWindow("PERHATIAN");
    runner.PressWhenReady("Canvas/InformationWindow/Window/Close");
    auto* manager = runtime.FindObjectOfType<FunzoneManager>();
    auto* face = runtime.FindObjectOfType<Object3D>();
    if (!runner.Expect(manager && face, "the fun zone's manager and face tracker")) return visit;
    runner.WaitUntil([&] { return face->FaceFound() && !ShownMask(*manager).empty(); },
                     "the face to be found and a mask put on it", 30);
    visit.faceFound = runner.ok();
    runner.PressWhenReady("Canvas/Controls/Next");
    // The mask is named after the icons stop moving, so the note tells where the swipe ended.
    runner.WaitUntil([&] { return !manager->snapper->isSnapping(); }, "the mask icons to settle");
    if (runner.ok()) runner.Tell("swipes to the mask " + ShownMask(*manager));

    runner.Note("a photo: a short tap, then save it");
    HoldCapture(runtime, runner, 0.2);
    runner.PressWhenReady("Canvas/Captured/Save");
    runner.WaitForShown(kCapture);

    runner.Note("a video: hold the button for three seconds");
    HoldCapture(runtime, runner, 3.0);
    runner.WaitForShown("Canvas/Captured/Retake");
    runner.Expect(!manager->LastVideo().empty(), "the video to be kept in the gallery");
    runner.PressWhenReady("Canvas/Captured/Retake");

    runner.PressWhenReady("Canvas/Controls/Gallery");
    runner.WaitForShown("Canvas/GalleryPanel/Close");
    if (auto* gallery = runtime.FindObjectOfType<FunzoneGalleryBehaviour>(true)) {
        // The conditional picks which counter to raise: "clip.avi" ends in ".avi" and counts as a
        // video, "shot.png" as a photo. The length test keeps the subtraction from wrapping round
        // on names shorter than four characters.
        for (const std::string& name : gallery->Listed())
            (name.size() > 4 && name.substr(name.size() - 4) == ".avi" ? visit.videos : visit.photos) += 1;
        runner.Note("the gallery lists photos: " + std::to_string(visit.photos) +
                    ", videos: " + std::to_string(visit.videos));
    }
    runner.PressWhenReady("Canvas/GalleryPanel/Close");
    runner.PressWhenReady("Canvas/Controls/Kembali");
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
    return visit;
}

}  // namespace vexor
