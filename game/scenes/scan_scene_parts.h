#pragma once

#include <string>

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// What the scan scenes share: "ARCamera" with the tracker, image targets under "Targets" (all in the packaged Kivet
/// database), the resting place of the shown content ("DefaultContainer/Objects", hidden), and a canvas with the
/// aiming frame ("TargetHelper/Message"), the back button ("Kembali"), the curtain and the information window.
struct ScanSceneParts {
    engine::GameObject* targets = nullptr;
    engine::GameObject* resting = nullptr;
    engine::GameObject* objects = nullptr;
    engine::GameObject* canvas = nullptr;
};

ScanSceneParts BuildScanSceneParts(engine::Runtime& runtime);
void AddImageTarget(engine::Runtime& runtime, ScanSceneParts& parts, const std::string& name);
/// The canvas's curtain and information window, drawn above everything else, so added last.
void FinishScanScene(engine::Runtime& runtime, ScanSceneParts& parts);

}  // namespace vexor
