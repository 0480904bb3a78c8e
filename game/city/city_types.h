#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// The player's form.
enum class VexorState { VexorState_ROBOT = 0, VexorState_CAR = 1 };

/// Who a character model belongs to.
enum class CharacterType { PLAYER = 0, ENEMY = 1 };

/// The enemy fighter's state machine.
enum class AIState { NONE = 0, RANDOM_WALK = 1, ATTACKING_PLAYER = 2, DEAD = 3 };

/// An arrow around the player pointing at a target. `arrowID` 0 takes the id from the target's name.
struct GuideArrowData {
    engine::ObjectTemplate arrowObject;
    std::weak_ptr<engine::GameObject> targetTransform;
    int arrowID = 0;
};

/// The manager's answer to a hotspot's request: the enemy it made ready (inactive) for that hotspot.
struct EnemySpawnData {
    int spawnPointID = 0;
    std::weak_ptr<engine::GameObject> enemyObject;
    engine::ObjectTemplate arrowObject;
};

/// An enemy going back to the pool.
struct EnemyDespawnData {
    std::weak_ptr<engine::GameObject> enemyObject;
    int spawnID = 0;
    int enemyID = 0;
};

/// A crowd slot around the player handed to the enemy named `name`; `crowdID` -1 when every slot is taken.
struct CrowdControlData {
    int crowdID = -1;
    std::string name;
    engine::Vec3 crowdPosOffset{-2, 0, 0};
};

/// The main camera's basis as posted each physics step (one record reused for every post).
struct CameraBasisData {
    engine::Vec3 forward{0, 0, 1};
    engine::Vec3 right{1, 0, 0};
};

/// The number after the first "_" of an object name ("Enemy_12" gives 12, "BOSS_-1" gives -1); none for a name
/// without "_" or without a whole number after it.
std::optional<int> IdFromName(std::string_view name);

}  // namespace vexor
