#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace vexor {

class piceseScript;

enum class CableType : std::int32_t { Normal = 0, Start = 1, End = 2 };

/// One cable end of the chain reaction: on a piece, or on the board's fixed start or end piece. When the run
/// begins (VEXORCHAIN_GAMESTATE_CHANGED with `RUNNING_ACCEL`) it looks along each of its open sides with a short
/// ray on the "CableTrigger" layer for the neighbouring cable ends, then each frame takes the charge from a
/// connected neighbour once the phone is tilted towards itself from that neighbour; the end cable reports
/// VEXORCHAIN_GAMESTATE_REACHEND. Every other state leaves the run. A start cable keeps its charge across runs.
class ScriptCable : public engine::Component {
public:
    /// The layer of the cable ends' trigger areas.
    static constexpr int kCableTriggerLayer = 9;
    static constexpr const char* kCableTriggerTag = "CableTrigger";

    // Configured.
    CableType cableType = CableType::Normal;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    float rayDistance = 0.2f;
    float normalRayOffset = 0.5f;
    float startEndRayOffset = 0.25f;

    // Run time.
    bool isConnected = false;
    ScriptCable* upScript = nullptr;
    ScriptCable* downScript = nullptr;
    ScriptCable* leftScript = nullptr;
    ScriptCable* rightScript = nullptr;
    piceseScript* pieceScript = nullptr;
    bool inAccelMode = false;
    engine::LayerMask layerMask = engine::LayerBit(kCableTriggerLayer);
    engine::Vec2 rightRayCenter, leftRayCenter, upRayCenter, downRayCenter;
    /// The tilts that carry the charge: from the right neighbour `leftAccel`, from the left `rightAccel`, from
    /// above `upAccel`, from below `downAccel`. `rightAccel` leans out of the screen as well (z −1), unlike the
    /// others; a tilt to the right still reaches it within the distance of 1.
    engine::Vec3 upAccel{0, -1, 0};
    engine::Vec3 downAccel{0, 1, 0};
    engine::Vec3 leftAccel{-1, 0, 0};
    engine::Vec3 rightAccel{1, 0, -1};

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateChanged(DvSender sender, const DvPayload& e);
    engine::Routine Run();
    engine::Routine Connect();
    ScriptCable* Look(engine::Vec2 from, engine::Vec2 direction) const;
    bool TakesCharge(const ScriptCable* neighbour, engine::Vec3 test, engine::Vec3 a) const;

    engine::RoutineHandle run_;
};

}  // namespace vexor
