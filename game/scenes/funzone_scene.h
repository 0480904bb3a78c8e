#pragma once

#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace vexor {

/// The masks the fun zone offers, by face id (each with "<id>_MASK" and "<id>_MASKICON" in its asset group).
const std::vector<std::string>& FunZoneFaces();

/// "FunZone_Scene", portrait (720 x 1280): the cameras and the preview surface with `Object3D` ("FaceTracker/
/// Preview"), the head anchor holding the masks ("Anchor3D/Head"), the scene's start-up announcer, and on the canvas
/// the face guide ("Canvas/FaceGuide"), the capture controls ("Canvas/Controls" with "Capture", the mask icons
/// "Masks" with "Previous" and "Next", "Gallery" and the back button "Kembali"), the captured photo's preview
/// ("Canvas/Captured" with "Photo", "Save" and "Retake"), the gallery ("Canvas/GalleryPanel"), the curtain and the
/// information window.
void BuildFunZoneScene(engine::Runtime& runtime);

}  // namespace vexor
