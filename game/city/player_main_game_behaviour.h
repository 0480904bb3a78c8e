#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/city/chara_base_behaviour.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/progress/core_map_state_data.h"

namespace engine {
class GameObject;
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

class CharacterManager;
class MovementController;
struct CharacterData;

/// The player's robot in the city: spawn and statistics, movement relative to the camera, the three-step combo
/// towards the nearest enemy, the charged special attack, transformation between robot and car, hits, heal and the
/// boss-battle warp and report. Sits on the scene's player root; the model is spawned under it.
///
/// Gates: attack only in robot form with `canAttack`; the special only with `canSpecial` (its gauge full); the
/// transformation only with `canTransform`, a car form and a full transform gauge (`transformCharged`, set by
/// UIBUTTON_CHARGE_FINISHED 0 and spent by each transformation; a boss battle empties it), so an empty gauge never
/// transforms, whatever state the combo left `canTransform` in. Hits are ignored once dead and while a special
/// attack runs.
class PlayerMainGameBehaviour : public CharaBaseBehaviour {
public:
    /// The robot with no car form, whatever its table row says.
    static constexpr const char* kRobotWithoutCar = "VXR_UNIT_A";

    // Configured.
    engine::GameObject* TransformButton = nullptr;
    engine::GameObject* SpecialButton = nullptr;
    engine::UIImage* vexorFrame = nullptr;
    engine::UIText* playerName = nullptr;
    engine::UIText* playerLevel = nullptr;
    engine::UISlider* playerHPSlider = nullptr;

    // State.
    VexorState vexorState = VexorState::VexorState_ROBOT;
    bool canSpecial = false;
    bool canChargeSpecial = true;
    bool canMove = false;
    bool canTransform = false;
    bool hasTransform = false;
    bool canControlMovement = false;
    bool transformCharged = false;
    bool hasVisit = false;
    int characterAttackState = 0;
    bool initialAttack = true;
    float movementMagnitude = 0;
    bool isMoving = false;
    engine::Vec2 movementInput;
    engine::Vec2 lastMovementInput;
    MovementController* movementController = nullptr;
    CharacterManager* characterManager = nullptr;
    /// Enemies near the player, by id, in the order they came.
    std::vector<std::pair<int, std::weak_ptr<engine::GameObject>>> targets;
    int currentTarget = -1;
    engine::GameObject* player = nullptr;
    engine::GameObject* cameraTargetTransform = nullptr;
    float hpOnBossStart = 0;
    engine::Vec3 camForward{0, 0, 1};
    engine::Vec3 camRight{1, 0, 0};

    /// Spawns the selected character's model at `position` and sets it up.
    void Spawn(engine::Vec3 position);
    /// The health bar's value, 0 to 100 (above 100 after a heal past the maximum).
    float HealthPercent() const { return health > 0 ? currentHealth / health * 100 : 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Holds the crowd's focus on the robot, so the enemies round it avoid each other at full quality.
    void Update() override;

private:
    void Observe(bool on);
    engine::Routine SetupRoutine(const CharacterData* robot);
    engine::Routine AttackRoutine();
    engine::Routine BossStartRoutine(BuildingData building);
    void PrepareModel(engine::GameObject& model, bool withCar);
    void UpdateHealthBar();
    void ShowButton(engine::GameObject* button, bool shown);
    void FaceFlat(engine::Vec3 point);

    void OnSetup(DvSender sender, const DvPayload& e);
    void OnHide(DvSender sender, const DvPayload& e);
    void OnCameraBasis(DvSender sender, const DvPayload& e);
    void OnAxis(DvSender sender, const DvPayload& e);
    void OnAttackButton(DvSender sender, const DvPayload& e);
    void OnTransformButton(DvSender sender, const DvPayload& e);
    void OnSpecialButton(DvSender sender, const DvPayload& e);
    void OnChargeFinished(DvSender sender, const DvPayload& e);
    void OnComboReset(DvSender sender, const DvPayload& e);
    void OnSpecialEnd(DvSender sender, const DvPayload& e);
    void OnTransformFinished(DvSender sender, const DvPayload& e);
    void OnEnemyDetected(DvSender sender, const DvPayload& e);
    void OnEnemyLost(DvSender sender, const DvPayload& e);
    void OnEnemyDied(DvSender sender, const DvPayload& e);
    void OnGotHit(DvSender sender, const DvPayload& e);
    void OnHeal(DvSender sender, const DvPayload& e);
    void OnDefense(DvSender sender, const DvPayload& e);
    void OnBossStart(DvSender sender, const DvPayload& e);
    void OnBossDie(DvSender sender, const DvPayload& e);
    void OnRequestTransform(DvSender sender, const DvPayload& e);
    void OnChangeLevel(DvSender sender, const DvPayload& e);
    void RemoveTarget(int id);
};

}  // namespace vexor
