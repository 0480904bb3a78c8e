#pragma once

#include "engine/core/component.h"

namespace vexor {

/// The scene start-up announcer of the city levels, the dance scene and the fun zone: when its scene starts it
/// posts DATA_GAMEDATA_READY (itself as sender), which starts those scenes' controllers.
///
/// `debugMode` belongs to the development tools, which this build does not carry: with it on, the announcer logs
/// that and posts nothing, so a scene is never started on data it did not load.
class DebugGameMaster : public engine::Component {
public:
    bool debugMode = false;

protected:
    void Start() override;
};

}  // namespace vexor
