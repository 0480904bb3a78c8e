#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "ScanPoster_Scene": the scan scene parts with the poster's target ("Targets/SPC_POSTER") and the
/// "DvPosterScanBehaviour", whose characters are the robots' pose models ("<id>_POSE", in the scene's asset group).
void BuildScanPosterScene(engine::Runtime& runtime);

}  // namespace vexor
