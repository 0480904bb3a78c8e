#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// Registry keys and template names of the final battle's content.
inline constexpr const char* kFinalBattleDataKey = "FinalBattleData";
inline constexpr const char* kFinalIntroKey = "FinalIntroAnimator";
inline constexpr const char* kFinalShotTemplate = "FinalPlayerShot";
inline constexpr const char* kFinalHitTemplate = "FinalHitEffect";
inline constexpr const char* kFinalChargeTemplate = "FinalChargeEffect";
inline constexpr const char* kFinalMissileTemplate = "FinalHomingMissile";

/// "VexorCoreGame_FinalBattle": the arena with its launch points, the camera and its target groups, the HUD
/// (health bars, joystick, melee and ranged buttons), the result panel, the curtain, the intro and the manager,
/// configured from the content's "FinalBattleData", for a landscape screen.
void BuildFinalBattleScene(engine::Runtime& runtime);

}  // namespace vexor
