#pragma once

#include <string>

#include "engine/core/component.h"

namespace vexor {

class HeightfieldTerrain;

/// Scatters copies of a template over a terrain, one per frame, at points whose terrain height lies strictly within
/// (`posMin`, `posMax`). A frame draws at most `maxDrawsPerFrame` points; when none of them fits the band, the
/// scatter logs it and gives up for good, so a band the terrain never meets costs one frame, not every frame.
class SpawnerObjects : public engine::Component {
public:
    // Configured.
    HeightfieldTerrain* terrain = nullptr;
    /// The registered template each copy is built from.
    std::string objectToPlace;
    int numberOfObjects = 0;
    float posMin = 0;
    float posMax = 0;
    /// `posMax` becomes the terrain's height when the scene starts.
    bool posMaxIsTerrainHeight = false;
    int maxDrawsPerFrame = 1000;

    // Run-time state.
    int numberOfPlacedObjects = 0;
    int terrainWidth = 0;
    int terrainLength = 0;
    int terrainPosX = 0;
    int terrainPosZ = 0;
    bool gaveUp = false;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vexor
