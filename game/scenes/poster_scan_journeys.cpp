/*
 * Plays the poster scan through the journey runner, from the menu button into the scan scene and
 * back, and returns the key read from the scan's controller.
 */
#include "game/scenes/poster_scan_journeys.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/ar/dv_poster_scan_behaviour.h"
#include "game/scenes/journey_runner.h"

namespace vexor {

std::string ScanThePoster(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("scan the poster");
    runner.PressWhenReady("Canvas/MainPanel/ScanPoster");
    if (!runner.WaitForScene("ScanPoster_Scene", 120)) return {};
    runner.WaitForWindow("PERHATIAN");
    runner.PressWhenReady("Canvas/InformationWindow/Window/Close");
    auto* scan = runtime.FindObjectOfType<DvPosterScanBehaviour>();
    // The wait below dereferences this pointer in its condition, so a missing controller must end
    // the journey here.
    if (!runner.Expect(scan != nullptr, "the poster scan's controller")) return {};
    // The camera shows the card first (not a target here), then the poster.
    runner.WaitUntil([scan] { return !scan->trackedMarker.expired() && !scan->selectedCID.empty(); },
                     "the poster to be found", 60);
    // The key is copied before the scene is left, since the controller belongs to that scene; a
    // failed wait yields an empty string.
    const std::string shown = runner.ok() ? scan->selectedCID : std::string();
    if (!shown.empty()) runner.Tell("the poster shows " + shown + " on its console");
    runner.PressWhenReady("Canvas/Kembali");
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
    return shown;
}

}  // namespace vexor
