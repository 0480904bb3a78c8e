#pragma once

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// The physics layers of the city's fighters. Each volume meets only what it looks for, so a crowd of enemies
/// standing together costs no contacts between their own sensors and bodies.
struct FighterLayers {
    static constexpr int Player = 8;  ///< The robot's body.
    /// Enemy and boss bodies: they meet the robot and its volumes only, not each other nor the level (the navmesh
    /// keeps them off walls).
    static constexpr int Enemy = 9;
    static constexpr int PlayerVolume = 10;  ///< The robot's sensor, attack volumes and special sphere: enemies only.
    /// Enemies' detection and attack volumes (each on a kinematic body of its own, so an enemy's body stays small)
    /// and hotspot sensors: the robot only.
    static constexpr int EnemyVolume = 11;
};

/// Sets the layer rules above in the runtime's physics world (none: nothing to do); safe to call again.
void UseFighterLayers(engine::Runtime& runtime);

}  // namespace vexor
