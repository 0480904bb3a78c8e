#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// The Kivet database every scan scene target names: a content asset of the scan scenes' asset groups, the
/// database of every printed card and the poster.
inline constexpr const char* kKivetTargetDatabase = "KivetTargets";

/// "ScanKivets_Scene": the AR camera's tracker ("ARCamera" with `DvImageTracker`), one image target per Kivet named
/// by its character id ("Targets/<id>"), the content shown on a card ("DefaultContainer/Objects" with
/// "VexorContainer", "Image2D", "Effect2D", "Effect3D"), and on the canvas the aiming frame
/// ("Canvas/TargetHelper/Message"), the back button ("Canvas/Kembali"), the curtain and the information window.
/// The curtain opens when the camera's first frame arrives.
void BuildScanKivetsScene(engine::Runtime& runtime);

}  // namespace vexor
