/*
 * Spawns the selected robot and steers it through the level. A setup notification builds the
 * model, completes its components and fills in the stats; from then on input, animation events,
 * hits and boss battles arrive as notifications. A set of flags (canMove, canAttack, canSpecial,
 * canTransform, canControlMovement) decides which of them take effect: an action clears the flags
 * it must block, and a later event, often from the animation, sets them again. A missing end event
 * therefore leaves the player locked. Moving itself is left to MovementController, and effects and
 * the change of form to CharacterManager.
 */
#include "game/city/player_main_game_behaviour.h"

#include <string>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/city/character_manager.h"
#include "game/city/fighter_layers.h"
#include "game/city/fighter_stats.h"
#include "game/city/movement_controller.h"
#include "game/city/observers.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"

namespace vexor {

using M = DvMessageCenter;

namespace {

/// The animator content names for a body that comes without one.
constexpr const char* kRobotAnimator = "CityRobotAnimator";
constexpr const char* kCarAnimator = "CityCarAnimator";

// The table is indexed by the level itself, so level 1 reads the second entry; a level outside the
// table gives 0.
int StatMultiplier(const std::vector<int>& table, int level) {
    return level >= 0 && level < static_cast<int>(table.size()) ? table[level] : 0;
}

}  // namespace

void PlayerMainGameBehaviour::OnEnable() {
    Observe(true);
}
void PlayerMainGameBehaviour::OnDisable() {
    Observe(false);
    // Update sets the focus each frame, so it has to be dropped here or navigation would stay
    // centred on the last position.
    if (auto* navigation = runtime().FindService<engine::Navigation>()) navigation->ClearFocus();
}

void PlayerMainGameBehaviour::Update() {
    // Until the robot has spawned, this object's own position serves as the focus.
    if (auto* navigation = runtime().FindService<engine::Navigation>())
        navigation->SetFocus((player ? player : &gameObject())->transform().position());
}

void PlayerMainGameBehaviour::Observe(bool on) {
    using P = PlayerMainGameBehaviour;
    // One list serves both registering and removing, so a handler added here is also taken off on
    // disable.
    ObserveAll(on, {
                       {DvHandler::Of<&P::OnSetup>(this), M::HACKNSLASH_PLAYER_SETUP},
                       {DvHandler::Of<&P::OnHide>(this), M::HACKNSLASH_PLAYER_HIDE},
                       {DvHandler::Of<&P::OnCameraBasis>(this), M::HACKNSLASH_BROADCAST_MAINCAMERA_TRANS},
                       {DvHandler::Of<&P::OnAxis>(this), M::VB_INPUT_MNGR_RAW_AXIS},
                       {DvHandler::Of<&P::OnAttackButton>(this), M::VB_INPUT_MNGR_BUTTON_01},
                       {DvHandler::Of<&P::OnTransformButton>(this), M::VB_INPUT_MNGR_BUTTON_02},
                       {DvHandler::Of<&P::OnSpecialButton>(this), M::VB_INPUT_MNGR_BUTTON_03},
                       {DvHandler::Of<&P::OnChargeFinished>(this), M::UIBUTTON_CHARGE_FINISHED},
                       {DvHandler::Of<&P::OnComboReset>(this), M::ANIMATION_EVENT_COMBO_RESET},
                       {DvHandler::Of<&P::OnSpecialEnd>(this), M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEND},
                       {DvHandler::Of<&P::OnTransformFinished>(this), M::HACKNSLASH_PLAYER_TRANSFORM_FINISHED},
                       {DvHandler::Of<&P::OnEnemyDetected>(this), M::HACKNSLASH_BATTLE_ENEMY_DETECTED},
                       {DvHandler::Of<&P::OnEnemyLost>(this), M::HACKNSLASH_BATTLE_ENEMY_LOST},
                       {DvHandler::Of<&P::OnEnemyDied>(this), M::HACKNSLASH_BATTLE_ENEMY_DIED},
                       {DvHandler::Of<&P::OnGotHit>(this), M::HACKNSLASH_BATTLE_PLAYER_GOT_HIT},
                       {DvHandler::Of<&P::OnHeal>(this), M::GAMEMANAGER_ITEM_HEAL},
                       {DvHandler::Of<&P::OnDefense>(this), M::GAMEMANAGER_ITEM_DEF},
                       {DvHandler::Of<&P::OnBossStart>(this), M::HACKNSLASH_BATTLE_BOSS_START},
                       {DvHandler::Of<&P::OnBossDie>(this), M::HACKNSLASH_BATTLE_BOSS_DIE},
                       {DvHandler::Of<&P::OnRequestTransform>(this), M::HACKNSLASH_REQUEST_PLAYERTRANS},
                       {DvHandler::Of<&P::OnChangeLevel>(this), M::HACKNSLASH_BROADCAST_CHANGE_LEVEL},
                   });
}

// ---- spawn and set-up

void PlayerMainGameBehaviour::OnSetup(DvSender, const DvPayload& e) {
    const auto* position = e.TryGet<engine::Vec3>();
    if (!position) {
        runtime().log().Warning("HACKNSLASH_PLAYER_SETUP without a position; ignored");
        return;
    }
    Spawn(*position);
}

void PlayerMainGameBehaviour::Spawn(engine::Vec3 position) {
    engine::Runtime& rt = runtime();
    GameMaster* master = GameMaster::instance;
    // A second setup must not replace the robot, since the stored component pointers and targets
    // belong to the first one.
    if (player) {
        rt.log().Warning("the player is already spawned; HACKNSLASH_PLAYER_SETUP ignored");
        return;
    }
    const engine::Asset* asset = master ? master->GetSelectedPlayerObject() : nullptr;
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    if (!model) {
        rt.log().Error("content error: no model of the selected character is loaded; the player cannot spawn");
        return;
    }
    const CharacterData* robot = master->GetSelectedCharData();
    if (!robot) {
        rt.log().Error("content error: no character data for \"" + master->selectedCID + "\"");
        return;
    }
    // Two kinds of robot have no car form: those of the COMBINED type and the single id
    // kRobotWithoutCar. For them the transform button is hidden and OnTransformButton does
    // nothing.
    hasTransform = robot->charType != CharacterTypes::COMBINED && master->selectedCID != kRobotWithoutCar;
    player = rt.Instantiate(engine::TemplateData{model->templateName, master->selectedCID, model->data}, position, {},
                            &gameObject(), master->selectedCID);
    if (!player) return;
    // This has to come before SetupRoutine and the warp, which use the movement controller and
    // character manager it finds or adds.
    PrepareModel(*player, hasTransform);
    // Read before the routine starts, because it decides there between full health and the health
    // carried over.
    hasVisit = master->coreMapStatus.hasVisitCoreMap;
    StartRoutine(SetupRoutine(robot));
    if (movementController)
        movementController->Warp(position);
    else
        player->transform().SetPosition(position);
    // The camera follows a tagged point inside the model; a model without one spawns all the same,
    // but no camera target is announced.
    cameraTargetTransform = player->FindDescendantWithTag("PlayerCameraTarget");
    if (cameraTargetTransform)
        PostNotification(this, M::HACKNSLASH_CAMERATARGET_SET,
                         DvPayload::Ref(cameraTargetTransform->shared_from_this()));
}

void PlayerMainGameBehaviour::PrepareModel(engine::GameObject& model, bool withCar) {
    engine::Runtime& rt = runtime();
    // Asleep while it is completed, so its colliders join the physics on their layers when it wakes again.
    model.SetActive(false);
    model.SetTag("Player");
    model.SetLayer(FighterLayers::Player);
    UseFighterLayers(rt);
    auto* library = rt.FindService<engine::AnimationLibrary>();
    auto animate = [&](engine::GameObject& body, const char* key) {
        // A body that brings its own animator keeps it; the named controller is a fallback. If the
        // library lacks that controller the body stays without an animator, which the rest of the
        // class allows for.
        if (body.GetComponentInChildren<engine::Animator>(true)) return;
        if (auto controller = library ? library->FindController(key) : nullptr)
            body.AddComponent<engine::Animator>(std::move(controller));
    };
    engine::GameObject* robotBody = model.FindChild("Robot");
    if (!robotBody) robotBody = rt.CreateGameObject("Robot", &model);
    animate(*robotBody, kRobotAnimator);
    // A placeholder car is made only for robots that can transform and whose model has none.
    if (withCar && !model.FindChild("Car")) {
        engine::GameObject* car = rt.CreateGameObject("Car", &model);
        car->SetActive(false);
    }
    // The car body ends switched off, whether it came with the model or was made above.
    if (engine::GameObject* car = model.FindChild("Car")) {
        car->SetActive(true);
        animate(*car, kCarAnimator);
        car->SetActive(false);
    }
    // Added ahead of the movement controller, whose Awake looks for it on the same object.
    if (!model.GetComponent<engine::CharacterController>()) {
        auto* body = model.AddComponent<engine::CharacterController>();
        body->SetCenter({0, 1, 0});
    }
    // Components already on the model are kept with their settings; the pointers stored here serve
    // the other methods.
    movementController = model.GetComponent<MovementController>();
    if (!movementController) movementController = model.AddComponent<MovementController>();
    characterManager = model.GetComponent<CharacterManager>();
    if (!characterManager) characterManager = model.AddComponent<CharacterManager>();
    model.SetActive(true);
}

// Fills in stats and interface from the character data, then hands over control one frame later.
engine::Routine PlayerMainGameBehaviour::SetupRoutine(const CharacterData* robot) {
    GameMaster* master = GameMaster::instance;
    charAnimator = characterManager ? characterManager->charAnimator : nullptr;
    targets.clear();
    // The model's own movement settings are overwritten with this component's values, so tune them
    // here.
    if (movementController) {
        movementController->movementSpeed = moveSpeed;
        movementController->rotationSpeed = rotationSpeed;
        movementController->speedSmoothTime = smoothTime;
    }
    ShowButton(TransformButton, hasTransform);

    // A robot without saved progress counts as level 1.
    int level = 1;
    if (master->playerData)
        if (const auto* progress = master->playerData->kivetsDatas.Find(master->selectedCID)) level = progress->lv;
    const CharacterData* powerUp =
        master->selectedPowerUp.empty() ? nullptr : master->GetCharData(master->selectedPowerUp);
    const PlayerStats stats =
        PlayerStatsFor(*robot, level, StatMultiplier(master->playerStatMultiplier, level), powerUp);
    health = stats.health;
    defense = stats.defense;
    // After a visit to the core map the robot goes on with the health that OnChangeLevel stored:
    // leaving with 40 of 100 means starting again with 40.
    currentHealth = hasVisit ? master->coreMapStatus.playerLastHP : health;
    UpdateHealthBar();
    if (vexorFrame) {
        // The sprite is looked up just to learn whether it exists; the frame itself takes the
        // name, and otherwise keeps its present picture.
        if (const auto sprite = master->GetSprite(master->selectedCharImg, 100))
            vexorFrame->SetSprite(master->selectedCharImg);
    }
    if (playerName) playerName->SetText(robot->charName);
    if (playerLevel) playerLevel->SetText("Lv " + std::to_string(level));

    // Ready is posted after the stats are in place and control is on, so a listener may send input
    // or hits straight away.
    co_await engine::NextFrame{};
    canMove = canControlMovement = true;
    PostNotification(this, M::HACKNSLASH_PLAYER_READY);
}

// The slider does not follow currentHealth by itself, so code that changes the health has to call
// this afterwards.
void PlayerMainGameBehaviour::UpdateHealthBar() {
    if (playerHPSlider) playerHPSlider->SetValue(HealthPercent());
}

void PlayerMainGameBehaviour::ShowButton(engine::GameObject* button, bool shown) {
    if (button) button->SetActive(shown);
}

// Turns the model about the vertical axis only: the height difference is dropped, so an enemy on a
// step does not tilt it.
void PlayerMainGameBehaviour::FaceFlat(engine::Vec3 point) {
    if (!player) return;
    const engine::Vec3 from = player->transform().position();
    const engine::Vec3 to{point.x - from.x, 0, point.z - from.z};
    // A point within 0.0001 units gives no usable direction, and the present facing is kept.
    if (to.SqrLength() > 1e-8f) player->transform().SetRotation(engine::Quat::LookRotation(to));
}

void PlayerMainGameBehaviour::OnHide(DvSender, const DvPayload& e) {
    // The payload says whether to hide, hence the negation: true deactivates the model.
    if (const auto* hide = e.TryGet<bool>(); hide && player) player->SetActive(!*hide);
}

void PlayerMainGameBehaviour::OnCameraBasis(DvSender, const DvPayload& e) {
    if (const auto* basis = e.GetRecord<CameraBasisData>()) {
        // The vectors are copied because the camera rewrites the same record each physics step.
        camForward = basis->forward;
        camRight = basis->right;
    }
}

// ---- movement

void PlayerMainGameBehaviour::OnAxis(DvSender, const DvPayload& e) {
    const auto* axis = e.TryGet<engine::Vec2>();
    if (!axis || !canMove || !player) return;
    if (canControlMovement) {
        movementInput = *axis;
        lastMovementInput = *axis;
    } else {
        // While the form changes the stick is ignored and the last input is repeated, so a robot
        // running forward rolls on forward instead of stopping.
        movementInput = lastMovementInput;
    }
    movementMagnitude = movementInput.Length();
    // AttackRoutine reads this too, to choose between a running strike and a combo step.
    isMoving = movementMagnitude > 0;
    if (characterManager) {
        if (isMoving)
            characterManager->PlayParticle(0);
        else
            characterManager->StopParticle(0);
    }
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetFloat("CharaMovement", movementMagnitude);
    PostNotification(this, M::HACKNSLASH_PLAYER_SPEED_MAG, DvPayload(movementMagnitude));
    // Turning is locked while attacks are blocked and a target with an id above 0 is held, so that
    // the stick cannot pull the robot away from the enemy it faces.
    if (movementController && player->activeInHierarchy())
        movementController->Move(movementInput, camForward, camRight, vexorState, !canAttack && currentTarget > 0);
}

// ---- attack and combo

void PlayerMainGameBehaviour::OnAttackButton(DvSender, const DvPayload&) {
    // The car form cannot strike; canAttack also drops presses that fall in the same frame as an
    // accepted one.
    if (vexorState != VexorState::VexorState_ROBOT || !canAttack || !isAlive || !player) return;
    canTransform = false;
    StartRoutine(AttackRoutine());
}

// Turns towards the nearest known enemy, plays the strike that fits the movement, and blocks
// further strikes for one frame.
engine::Routine PlayerMainGameBehaviour::AttackRoutine() {
    canTransform = canAttack = false;
    if (!targets.empty()) {
        const engine::Vec3 me = player->transform().position();
        float best = 0;
        engine::GameObject* nearest = nullptr;
        for (const auto& [id, ref] : targets) {
            auto enemy = ref.lock();
            // The list does not keep enemies alive, so an entry may outlive its object and is
            // passed over here.
            if (!enemy || enemy->IsDestroyed()) continue;
            // Squared distances give the same order without a root: enemies 3 and 4 units away
            // compare as 9 and 16.
            const float d = (enemy->transform().position() - me).SqrLength();
            if (!nearest || d < best) {
                best = d;
                nearest = enemy.get();
                currentTarget = id;
            }
        }
        if (nearest) FaceFlat(nearest->transform().position());
    }
    const bool animate = charAnimator && charAnimator->isActiveAndEnabled();
    if (isMoving) {
        // A strike on the move leaves the combo counter alone and does not stop the robot.
        if (animate) charAnimator->SetTrigger("DoAttack");
    } else {
        // A standing strike roots the robot until OnComboReset gives movement back.
        canMove = false;
        // After a reset the first press fires the trigger and the next three raise the state to 1,
        // 2 and 3; further presses change nothing until the clip resets the combo.
        if (initialAttack) {
            if (animate) charAnimator->SetTrigger("DoAttack");
            initialAttack = false;
        } else if (characterAttackState <= 2) {
            ++characterAttackState;
            if (animate) charAnimator->SetInteger("CharaAttackState", characterAttackState);
        }
    }
    co_await engine::NextFrame{};
    canTransform = canAttack = true;
}

// Called from the attack clip by way of PlayerAnimationEvents; it puts counter and flags back so
// that the next press opens a new combo.
void PlayerMainGameBehaviour::OnComboReset(DvSender, const DvPayload&) {
    canAttack = initialAttack = canMove = canTransform = true;
    characterAttackState = 0;
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetInteger("CharaAttackState", 0);
}

// ---- targets

void PlayerMainGameBehaviour::OnEnemyDetected(DvSender, const DvPayload& e) {
    auto enemy = e.GetRef<engine::GameObject>();
    if (!enemy) return;
    // Enemies are known by the number in their name; one whose name gives no id cannot become a
    // target.
    const auto id = IdFromName(enemy->name());
    if (!id) return;
    // An enemy reported twice keeps its first entry, so one id stands for one target.
    for (const auto& [known, ref] : targets)
        if (known == *id) return;
    targets.emplace_back(*id, enemy);
}

void PlayerMainGameBehaviour::OnEnemyLost(DvSender, const DvPayload& e) {
    // This message carries the enemy's name, while detection carries the object and death the id;
    // all three come down to the same number.
    if (const auto* name = e.TryGet<std::string>())
        if (const auto id = IdFromName(*name)) RemoveTarget(*id);
}

void PlayerMainGameBehaviour::OnEnemyDied(DvSender, const DvPayload& e) {
    const auto* id = e.TryGet<std::int32_t>();
    if (!id) return;
    RemoveTarget(*id);
    // With -1 the rotation lock in OnAxis no longer applies, and the robot may turn freely.
    if (currentTarget == *id) currentTarget = -1;
}

void PlayerMainGameBehaviour::RemoveTarget(int id) {
    std::erase_if(targets, [id](const auto& entry) { return entry.first == id; });
}

// ---- special attack and transformation

void PlayerMainGameBehaviour::OnChargeFinished(DvSender, const DvPayload& e) {
    const auto* charger = e.TryGet<std::int32_t>();
    if (!charger) return;
    // Charger 1 is the special attack and 0 the transformation; the charge start and reset posts
    // below use the same numbers.
    if (*charger == 1) canSpecial = true;
    if (*charger == 0) canTransform = transformCharged = true;
}

void PlayerMainGameBehaviour::OnSpecialButton(DvSender, const DvPayload&) {
    if (!canSpecial || !isAlive || !player) return;
    // Clearing canChargeSpecial also makes OnGotHit drop hits, so the robot takes no damage until
    // the special attack ends.
    canAttack = canSpecial = canChargeSpecial = canMove = canTransform = false;
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetTrigger("DoSpecial");
    PostNotification(this, M::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSTART);
    // Empties the charge just spent; hits taken later start it filling again.
    PostNotification(this, M::UIBUTTON_CHARGE_RESET, DvPayload(1));
}

void PlayerMainGameBehaviour::OnSpecialEnd(DvSender, const DvPayload&) {
    // canSpecial is left out on purpose of this list: it waits for its charger to finish.
    canTransform = canChargeSpecial = canMove = canAttack = true;
}

void PlayerMainGameBehaviour::OnTransformButton(DvSender, const DvPayload&) {
    if (!canTransform || !hasTransform || !transformCharged || !isAlive || !characterManager) return;
    // With canControlMovement off, OnAxis repeats the last input until the new form is reached.
    canSpecial = canTransform = canControlMovement = false;
    transformCharged = false;
    // A combo cut short by the change ends with it: the hidden robot's clip never reaches its reset, which would
    // leave the robot unable to move or attack for good.
    canAttack = initialAttack = canMove = true;
    characterAttackState = 0;
    if (charAnimator && charAnimator->isActiveAndEnabled()) charAnimator->SetInteger("CharaAttackState", 0);
    // The special attack belongs to the robot form, so its button goes when that form is left and
    // returns in OnTransformFinished.
    if (vexorState == VexorState::VexorState_ROBOT) ShowButton(SpecialButton, false);
    characterManager->Transform();
    // vexorState changes only in OnTransformFinished, so it is not the requested form that is sent
    // here but the one last reached.
    PostNotification(this, M::HACKNSLASH_CAMERATARGET_CHANGE_OFFSET, DvPayload(vexorState));
    PostNotification(this, M::UIBUTTON_CHARGE_RESET, DvPayload(0));
}

void PlayerMainGameBehaviour::OnTransformFinished(DvSender, const DvPayload& e) {
    // A payload that is not a form is ignored, and the locks set by the button stay on.
    const auto reached = e.GetEnum<VexorState>();
    if (!reached) return;
    canSpecial = canTransform = canControlMovement = true;
    vexorState = *reached;
    if (movementController) {
        if (vexorState == VexorState::VexorState_CAR) {
            // Doubling here and halving on the way back cancel out, 20 to 40 to 20, as long as car
            // and robot reports alternate; the same form reported twice would shift the speed for
            // good.
            movementController->movementSpeed *= 2;
        } else {
            movementController->movementSpeed /= 2;
            ShowButton(SpecialButton, true);
        }
    }
    // The transformation starts recharging when the change is complete, not when the button is
    // pressed.
    PostNotification(this, M::UIBUTTON_CHARGE_START, DvPayload(0));
}

// ---- hits, heal, boss battles

void PlayerMainGameBehaviour::OnGotHit(DvSender, const DvPayload& e) {
    const auto* damage = e.TryGet<std::int32_t>();
    // A hit during the special attack is dropped whole: it costs no health and starts no charge.
    if (!damage || !isAlive || !canChargeSpecial) return;
    PostNotification(this, M::UIBUTTON_CHARGE_START, DvPayload(1));
    const float hit = static_cast<float>(*damage);
    // Health stops at 0: with 30 left, a hit that costs 50 leaves 0, not -20.
    currentHealth = std::max(0.0f, currentHealth - DamageTaken(hit, defense));
    UpdateHealthBar();
    if (currentHealth > 0) return;
    // Once this is false later hits return early, so the death is posted a single time.
    isAlive = false;
    canSpecial = canMove = canTransform = canControlMovement = false;
    PostNotification(this, M::HACKNSLASH_BATTLE_PLAYER_DEAD);
}

void PlayerMainGameBehaviour::OnHeal(DvSender, const DvPayload& e) {
    const auto* amount = e.TryGet<std::int32_t>();
    // A heal that arrives after death is ignored and does not revive the robot.
    if (!amount || !isAlive) return;
    currentHealth += static_cast<float>(*amount);
    UpdateHealthBar();
}

void PlayerMainGameBehaviour::OnDefense(DvSender, const DvPayload&) {}

void PlayerMainGameBehaviour::OnBossStart(DvSender, const DvPayload& e) {
    const auto* building = e.GetRecord<BuildingData>();
    if (!building) return;
    // Kept so that OnBossDie can work out what the battle cost.
    hpOnBossStart = currentHealth;
    // The transformation has to be charged anew before it can be used against the boss.
    transformCharged = false;
    StartRoutine(BossStartRoutine(*building));
}

// The building is taken by value because the routine goes on in a later frame, when the
// notification's record may be gone.
engine::Routine PlayerMainGameBehaviour::BossStartRoutine(BuildingData building) {
    co_await engine::NextFrame{};
    PostNotification(this, M::HACKNSLASH_PLAYER_WARP, DvPayload(building.playerStartPos));
    // The warp has to come first, since the facing is measured from the robot's position at that
    // moment.
    FaceFlat(building.bossSpawnPos);
    PostNotification(this, M::CAMERA_RESET);
}

void PlayerMainGameBehaviour::OnBossDie(DvSender, const DvPayload&) {
    // The loss is a share of full health: starting at 80 and ending at 50 of 100 gives 0.3. A dead
    // robot, or one with no full health to divide by, counts as 1.
    const float lost = currentHealth <= 0 || health <= 0 ? 1.0f : (hpOnBossStart - currentHealth) / health;
    PostNotification(this, M::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(lost));
}

void PlayerMainGameBehaviour::OnRequestTransform(DvSender, const DvPayload&) {
    // Answers a request for the player's object; before the spawn there is nothing to send and the
    // request goes unanswered.
    if (player) PostNotification(this, M::HACKNSLASH_ENEMY_SETPLAYERPOS, DvPayload::Ref(player->shared_from_this()));
}

void PlayerMainGameBehaviour::OnChangeLevel(DvSender, const DvPayload&) {
    // SetupRoutine reads this value back when the core map has been visited.
    if (GameMaster::instance) GameMaster::instance->coreMapStatus.playerLastHP = currentHealth;
}

}  // namespace vexor
