#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/final/final_battle_data.h"

namespace engine {
class Camera;
class CameraTargetGroup;
class FollowCameraRig;
class GameObject;
}  // namespace engine

namespace vexor {

class FinalEnemyManager;
class FinalUIManager;
class Final_PlayerMovement;
class Final_Enemy;

/// The arena's controller: builds the fighters from their models when the scene starts, keeps their health and
/// the boss's shield, and ends the fight when a health bar empties. One per scene, reachable through `instance`
/// while it lives.
///
/// The models come from the game master's registry and lose their city behaviour: only the transform, character
/// controller, audio sources and colliders stay, then the arena's components are added. The player's robot and
/// the boss are built from the same templates as in the city.
///
/// In the three-enemy mode the enemies are the city's own fighters (their models, animator, crowd agents on the
/// arena's navmesh and `EnemyMainGameBehaviour` marked for the final battle): the player's position starts their
/// chase, `enemyManager` hands out their crowd slots, their strikes reach the player's bar through its defence,
/// the player's swings and shots land the city's hits on them, and the enemy bar holds their health together, so
/// the fight is won when the last one falls. A tap selects the enemy the ranged attack aims at.
class FinalManager : public engine::Component {
public:
    static FinalManager* instance;
    /// The player's robot is on a layer of its own, which the tap ray leaves out: a tap aims past the robot.
    static constexpr int kPlayerLayer = 8;

    // Configured.
    FinalBattleState currentState = FinalBattleState::BossState;
    std::string temp_playerName;
    FinalUIManager* uiManager = nullptr;
    std::vector<FinalBattleData> playersData;
    FinalArenaSettings settings;
    std::string chargeProjectile;  ///< Template of the charge effect.
    std::string bossItemAdd;       ///< Template of the decoration added to the boss.
    std::string projectile;        ///< Template of the player's shot.
    std::string hommingObject;     ///< Template of the boss's missile.
    std::vector<std::string> normalEnemys;  ///< Registry keys of the normal enemies.
    std::vector<engine::GameObject*> centerNormalEnemys;
    /// Hands out the normal enemies' crowd slots; made on the manager's object when the scene brings none.
    FinalEnemyManager* enemyManager = nullptr;
    std::uint32_t ignoreMask = 0xFFFFFFFFu;
    engine::GameObject* arrowSelection = nullptr;
    engine::GameObject* centerPlayer = nullptr;
    engine::GameObject* centerEnemy = nullptr;
    /// Parent of the fighters; its "Spawn_1" and "Spawn_2" are the missiles' launch points.
    engine::GameObject* arena = nullptr;
    engine::FollowCameraRig* arenaCamera = nullptr;
    engine::CameraTargetGroup* singleTargetGroup = nullptr;
    engine::CameraTargetGroup* threeTargetGroup = nullptr;

    // State.
    std::string playerCid;
    int playerLevel = 0;
    float p_Damage = 0;
    float p_HealthPoint = 0;
    float p_DefendPoint = 0;
    float e_HealthPoint = 0;
    int s_HealthPoint = 700;
    std::string p_ImageUi;
    std::string e_ImageUi;
    bool GameEnd = false;
    int userStars = 0;
    /// Which bar emptied first: 1 the boss's (the player won), 0 the player's; -1 while the fight goes on.
    int firstEmptyBar = -1;

    engine::GameObject* player = nullptr;
    engine::GameObject* boss = nullptr;
    std::vector<engine::GameObject*> normalEnemies;
    engine::GameObject* selectedEnemy = nullptr;
    /// The three-enemy mode's bar holds the enemies' health together; it empties when the last one falls.
    float NormalEnemiesHealth() const;

    /// The arena button for melee: one attack press.
    void StartAttackPlayer();
    /// The arena button for the ranged attack.
    void StartProjectileAttack();
    /// A tap at a screen point in `EnemyState`: casts a ray from the arena camera and selects the normal enemy it
    /// hits.
    void TapAt(engine::Vec2 screenPoint);
    /// The result panel's button: keeps the stars, closes the curtain and goes back to the main menu through the
    /// loading scene.
    void BackToMainMenu();

    /// The entry of `playersData` for `name`; null when there is none.
    const FinalBattleData* GetObjectKarakter(std::string_view name) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    void ComputePlayerStats();
    void BossModeSetup();
    void EnemyModeSetup();
    /// Instantiates the registry model `cid`, stripped of its city behaviour, under the arena at `position`.
    engine::GameObject* SpawnModel(std::string_view cid, engine::Vec3 position, bool strip = true,
                                   std::string name = {});
    /// The city's enemy `k` of `normalEnemys` with its fighter, crowd agent and the arena's numbers.
    engine::GameObject* SpawnNormalEnemy(std::size_t k, engine::Vec3 position);
    void ClearSelection();
    void ApplyController(engine::GameObject* model, std::string_view cid);
    void AddPlayerComponents(engine::GameObject* model);
    engine::Routine Leave();
    void KeepStars();

    void OnEnemyGotHit(DvSender sender, const DvPayload& e);
    void OnReduceHealthEnemy(DvSender sender, const DvPayload& e);
    void OnReduceHealthPlayer(DvSender sender, const DvPayload& e);
    void OnReduceShield(DvSender sender, const DvPayload& e);
    void OnResetShield(DvSender sender, const DvPayload& e);
    void OnHealthBarZero(DvSender sender, const DvPayload& e);
    void OnPlayerGotHit(DvSender sender, const DvPayload& e);
    void OnNormalEnemyDied(DvSender sender, const DvPayload& e);

    bool leaving_ = false;
};

/// Removes every component of `model`'s tree but its character controller, colliders and audio sources (the
/// transforms stay). The removals take effect at the end of the frame.
void StripCityBehaviour(engine::GameObject& model);

}  // namespace vexor
