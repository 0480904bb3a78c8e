/*
 * Runs the arena fight from setup to the return to the menu. Start computes the player's numbers
 * first, because the fighters built next take their damage, level and health from them, and sets
 * up the UI last with the finished pictures and health. From then on the fight runs on
 * notifications: hits are turned into health or shield changes, which move the UI bars, and an
 * emptied bar comes back as a message that sets `GameEnd` and stores the stars. The boss's health
 * is counted here, while normal enemies keep their own and Update copies the sum to the bar.
 */
#include "game/final/final_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_target_group.h"
#include "engine/render/follow_camera_rig.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/fighter_layers.h"
#include "game/city/fighter_stats.h"
#include "game/city/trigger_relay.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/core/game_master.h"
#include "game/final/additional_script_for_final.h"
#include "game/final/final_animation_events.h"
#include "game/final/final_enemy.h"
#include "game/final/final_enemy_manager.h"
#include "game/final/final_player_movement.h"
#include "game/final/final_ui_manager.h"

namespace vexor {
namespace {

// Local positions under the arena: the player and the boss start 60 units apart on the z axis.
constexpr engine::Vec3 kPlayerStart{0, 0, -30};
constexpr engine::Vec3 kBossStart{0, 0, 30};
constexpr float kBossCameraDistance = 13.5f;
constexpr float kRayLength = 5000;
/// The fighters' bodies when their models bring none: the robot's capsule, the boss's and a normal enemy's.
constexpr float kPlayerRadius = 2, kPlayerHeight = 8;
constexpr float kBossRadius = 4, kBossHeight = 16;
constexpr float kEnemyHeight = 2.5f;
/// Map slot of the final battle; its first boss star keeps the arena's best result.
constexpr int kFinalMapSlot = 3;

// Grows a base value by a fixed step for each level above 1, so level 1 gives the base itself.
// With base 100, factor 0.25, m 5 and level 3 the step is 25 + 5 = 30 and the result 30 * 2 + 100
// = 160.
float Scaled(float base, float factor, float m, int level) { return (base * factor + m) * (level - 1) + base; }

// The casts accept derived types too, so a box, sphere or capsule collider is kept without being
// listed.
bool Kept(const engine::Component& c) {
    return dynamic_cast<const engine::Collider*>(&c) || dynamic_cast<const engine::AudioSource*>(&c);
}

engine::CapsuleCollider* AddCapsule(engine::GameObject& object, float radius, float height, bool trigger) {
    auto* capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    // The centre sits at half the height so that the capsule stands on the object's origin: a
    // height of 16 puts it at y = 8, reaching from 0 to 16.
    capsule->SetCenter({0, height / 2, 0});
    capsule->SetIsTrigger(trigger);
    return capsule;
}

}  // namespace

FinalManager* FinalManager::instance = nullptr;

void StripCityBehaviour(engine::GameObject& model) {
    // Removal takes effect at the end of the frame; what is queued is no longer found, so one walk finds all.
    std::vector<engine::Component*> all;
    // The components are collected before the first removal is queued, so the walk doesn't depend
    // on a tree that is changing under it.
    model.GetComponentsInChildren(all, true);
    for (engine::Component* c : all)
        if (!Kept(*c)) c->gameObject().RemoveComponent(c);
}

void FinalManager::Awake() { instance = this; }

void FinalManager::OnDestroy() {
    // A manager destroyed after a newer one has woken must not clear the newer one's entry.
    if (instance == this) instance = nullptr;
}

// Each registration here needs its counterpart in OnDisable with the same method and message, or a
// disabled manager would go on receiving it.
void FinalManager::OnEnable() {
    AddObserver(this, DvHandler::Of<&FinalManager::OnEnemyGotHit>(this),
                DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT);
    AddObserver(this, DvHandler::Of<&FinalManager::OnReduceHealthEnemy>(this), DvMessageCenter::REDUCE_HEALTH_ENEMY);
    AddObserver(this, DvHandler::Of<&FinalManager::OnReduceHealthPlayer>(this), DvMessageCenter::REDUCE_HEALTH_PLAYER);
    AddObserver(this, DvHandler::Of<&FinalManager::OnReduceShield>(this), DvMessageCenter::REDUCE_SHIELD_ENEMY);
    AddObserver(this, DvHandler::Of<&FinalManager::OnResetShield>(this), DvMessageCenter::RESET_SHIELD);
    AddObserver(this, DvHandler::Of<&FinalManager::OnHealthBarZero>(this), DvMessageCenter::HEALTHBAR_ZERO);
    AddObserver(this, DvHandler::Of<&FinalManager::OnPlayerGotHit>(this),
                DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_GOT_HIT);
    AddObserver(this, DvHandler::Of<&FinalManager::OnNormalEnemyDied>(this),
                DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED);
}

void FinalManager::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnEnemyGotHit>(this),
                   DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnReduceHealthEnemy>(this),
                   DvMessageCenter::REDUCE_HEALTH_ENEMY);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnReduceHealthPlayer>(this),
                   DvMessageCenter::REDUCE_HEALTH_PLAYER);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnReduceShield>(this), DvMessageCenter::REDUCE_SHIELD_ENEMY);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnResetShield>(this), DvMessageCenter::RESET_SHIELD);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnHealthBarZero>(this), DvMessageCenter::HEALTHBAR_ZERO);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnPlayerGotHit>(this),
                   DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_GOT_HIT);
    RemoveObserver(this, DvHandler::Of<&FinalManager::OnNormalEnemyDied>(this),
                   DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED);
}

// The first entry wins when a name occurs twice. The pointer leads into `playersData`, so it must
// not be kept across a change to that vector.
const FinalBattleData* FinalManager::GetObjectKarakter(std::string_view name) const {
    for (const FinalBattleData& data : playersData)
        if (data.ObjectName == name) return &data;
    return nullptr;
}

void FinalManager::Start() {
    s_HealthPoint = settings.shieldHealth;
    // Has to come before either setup: the spawned enemies copy `p_Damage` and are scaled by
    // `playerLevel`, and the boss's health is computed here as well.
    ComputePlayerStats();
    if (currentState == FinalBattleState::BossState) {
        BossModeSetup();
    } else {
        EnemyModeSetup();
        // The sum exists only once the enemies are spawned, so it is taken after the setup and
        // before the UI receives it.
        e_HealthPoint = NormalEnemiesHealth();
    }
    if (arrowSelection) arrowSelection->SetActive(false);
    if (uiManager) uiManager->SetUp(p_ImageUi, e_ImageUi, p_HealthPoint, e_HealthPoint);
}

void FinalManager::ComputePlayerStats() {
    const GameMaster* master = GameMaster::instance;
    // The three-enemy mode plays a configured robot, the boss mode the one selected in the game
    // master. Without a game master the boss mode's key is empty.
    playerCid = currentState == FinalBattleState::EnemyState ? temp_playerName
                : master                                     ? master->selectedCID
                                                             : std::string();
    playerLevel = master && master->playerData ? master->playerData->VexorGetLV(playerCid) : 0;
    const CharacterData* data = master ? master->GetCharData(playerCid) : nullptr;
    if (!data) {
        runtime().log().Error("final battle: no character data for \"" + playerCid + "\"; the robot fights with 1 HP");
        p_Damage = p_HealthPoint = 1;
        p_DefendPoint = 0;
        return;
    }
    // Stays 0 when the level lies outside the table; the stats then grow by their factor alone.
    float m = 0;
    if (playerLevel >= 0 && static_cast<std::size_t>(playerLevel) < master->playerStatMultiplier.size())
        m = static_cast<float>(master->playerStatMultiplier[static_cast<std::size_t>(playerLevel)]);
    else
        runtime().log().Warning("final battle: no stat multiplier for level " + std::to_string(playerLevel));
    p_Damage = Scaled(static_cast<float>(data->charATK), 0.25f, m, playerLevel);
    p_HealthPoint = Scaled(static_cast<float>(data->charHP), 0.25f, m, playerLevel);
    // Unlike the other two this is a fraction, the share of a hit that is held back. A scaled
    // defence of 400 gives 400 / 400 * 0.25 = 0.25, so a quarter of each hit is taken off in
    // OnReduceHealthPlayer.
    p_DefendPoint = Scaled(static_cast<float>(data->charDEF), 0.05f, m, playerLevel) / 400 * 0.25f;
    // Normal enemies get their health one by one in SpawnNormalEnemy, so the single boss value is
    // needed in the boss mode only.
    if (currentState != FinalBattleState::BossState) return;
    // The boss grows with the player's level and the player's multiplier `m`, not with a level of
    // its own.
    if (const CharacterData* bossData = master->GetCharData("BOS_APEX"))
        e_HealthPoint = Scaled(static_cast<float>(bossData->charHP), 0.25f, m, playerLevel);
    else
        runtime().log().Error("final battle: no character data for \"BOS_APEX\"");
}

// Gives null when the model isn't loaded or can't be instantiated, and both setups check for that.
// With `strip` the old components are only queued for removal, so they still exist while the
// arena's own are added in the same frame. An empty `name` falls back to the registry key.
engine::GameObject* FinalManager::SpawnModel(std::string_view cid, engine::Vec3 position, bool strip,
                                             std::string name) {
    const GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = master ? master->GetLoadedObject(cid) : nullptr;
    const engine::ObjectTemplate* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    if (!model) {
        runtime().log().Error("final battle: no loaded model \"" + std::string(cid) + "\"");
        return nullptr;
    }
    engine::GameObject* object = runtime().Instantiate(
        engine::TemplateData{model->templateName, cid, model->data}, {}, {}, arena,
        name.empty() ? std::string(cid) : std::move(name));
    if (!object) return nullptr;
    // Set as a local position after the object hangs under the arena, so the start points move
    // along with the arena.
    object->transform().SetLocalPosition(position);
    if (strip) StripCityBehaviour(*object);
    return object;
}

// Makes sure the model has a "Body" child and puts the event receiver and the animator on that
// same object. The controller is found in two steps: `cid` leads to the entry in `playersData`,
// whose `controller` is the key of the loaded asset. When either step fails, the body and its
// event receiver stay and only the animator is left out.
void FinalManager::ApplyController(engine::GameObject* model, std::string_view cid) {
    engine::GameObject* body = model->FindChild("Body");
    if (!body) body = runtime().CreateGameObject("Body", model);
    body->AddComponent<FinalAnimationEvents>();
    const FinalBattleData* data = GetObjectKarakter(cid);
    const GameMaster* master = GameMaster::instance;
    const engine::Asset* asset = data && master ? master->GetLoadedObject(data->controller) : nullptr;
    auto controller = asset ? asset->Share<engine::AnimatorController>() : nullptr;
    if (!controller) {
        runtime().log().Error("final battle: no arena animation for \"" + std::string(cid) + "\"");
        return;
    }
    body->AddComponent<engine::Animator>(std::move(controller));
}

// Turns a stripped model into the playable robot and publishes it as `player` at the end. The
// body, the attack volume and the movement component build on each other, so their order matters.
void FinalManager::AddPlayerComponents(engine::GameObject* model) {
    if (!model->GetComponent<engine::CharacterController>()) {
        auto* controller = model->AddComponent<engine::CharacterController>();
        controller->SetRadius(kPlayerRadius);
        controller->SetHeight(kPlayerHeight);
        controller->SetCenter({0, kPlayerHeight / 2, 0});
    }
    model->SetTag("Player");
    model->SetLayer(kPlayerLayer);
    if (centerPlayer) {
        // The marker is attached without keeping its world position and then zeroed, which puts it
        // exactly on the robot's origin.
        centerPlayer->SetParent(model, false);
        centerPlayer->transform().SetLocalPosition({});
    }
    // Must come before the attack volume, because it creates the "Body" child when the model has
    // none.
    ApplyController(model, playerCid);
    // The swings' reach, in front of the visual model (which turns to face the way the robot walks).
    engine::GameObject* visual = model->FindChild("Body");
    engine::GameObject* volume = runtime().CreateGameObject("AttackVolume", visual ? visual : model);
    volume->SetTag("PlayerAttack");
    volume->SetLayer(kPlayerLayer);
    // With a radius of 2 the centre lies 5 units ahead; the box is 8 deep, so it reaches from 1 to
    // 9 units in front of the robot and from the ground to its full height of 8.
    volume->transform().SetLocalPosition({0, kPlayerHeight / 2, kPlayerRadius + 3});
    auto* body = volume->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the volume follows the body it hangs on instead of falling
    // away from it.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->SetSize({8, kPlayerHeight, 8});
    box->SetIsTrigger(true);
    box->SetEnabled(false);  // the swings' animation events open and close it
    if (currentState == FinalBattleState::EnemyState) {
        // The city's enemies: each swing that reaches one hurts it, through the hit the city's robot posts.
        volume->SetLayer(FighterLayers::PlayerVolume);
        auto* relay = volume->AddComponent<TriggerRelay>();
        relay->tag = "Minibos_Final";
        // The hit carries the enemy's object name, which SpawnNormalEnemy makes distinct for each
        // index. `GameEnd` is read at the moment of contact, so a swing still running when the
        // fight ends does no harm.
        relay->onEnter = [this](engine::GameObject& enemy) {
            if (!GameEnd)
                PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(enemy.name()));
        };
    }

    auto* movement = model->AddComponent<Final_PlayerMovement>();
    movement->speedMovement = settings.playerSpeed;
    movement->model = model->FindChild("Body");
    movement->attackVolume = box;
    movement->projectileTemplate = projectile;
    movement->shotDamage = settings.shotDamage;
    movement->shotSpeed = settings.shotSpeed;
    movement->shotTimeOff = settings.shotTimeOff;
    // The shots go on the same layer as the swing volume in this mode, since both have to reach
    // the city's fighters.
    if (currentState == FinalBattleState::EnemyState) movement->shotLayer = FighterLayers::PlayerVolume;
    if (!chargeProjectile.empty())
        movement->ChargeEffect = runtime().Instantiate(chargeProjectile, {}, {}, model, "ChargeEffect");
    if (movement->ChargeEffect) {
        movement->ChargeEffect->transform().SetLocalPosition({0, kPlayerHeight / 2, kPlayerRadius});
        // The effect is made once here and starts switched off, in front of the robot at half its
        // height.
        movement->ChargeEffect->SetActive(false);
    }
    player = model;
    if (arenaCamera) arenaCamera->follow = model->Ref();
}

// Builds the player first and the boss second, since the boss needs the player's model as its
// target. When the player's model is missing nothing more is built; when the boss's is missing the
// robot stands in the arena alone.
void FinalManager::BossModeSetup() {
    if (threeTargetGroup) threeTargetGroup->gameObject().SetActive(false);
    engine::GameObject* model = SpawnModel(playerCid, kPlayerStart);
    if (!model) return;
    if (const FinalBattleData* data = GetObjectKarakter(playerCid)) p_ImageUi = data->picImage;
    // A robot with several pack pictures has its frame under the selection's key.
    if (const GameMaster* master = GameMaster::instance;
        master && !master->loadedObjects.contains(p_ImageUi) && !master->selectedCharImg.empty())
        p_ImageUi = master->selectedCharImg;
    AddPlayerComponents(model);
    if (arenaCamera && singleTargetGroup) arenaCamera->lookAt = singleTargetGroup->gameObject().Ref();

    boss = SpawnModel("BOS_APEX", kBossStart);
    if (!boss) return;
    if (!bossItemAdd.empty()) runtime().Instantiate(bossItemAdd, boss->transform().position(), {}, boss, "BossItem");
    if (const FinalBattleData* data = GetObjectKarakter("BOS_APEX")) e_ImageUi = data->picImage;
    // Stripping keeps colliders, so the city's sensor volumes would otherwise stay on the boss.
    for (const char* sensor : {"PlayerSensor", "EnemySensor"})
        if (engine::GameObject* volume = boss->FindChild(sensor)) runtime().Destroy(volume);
    if (centerEnemy) {
        centerEnemy->SetParent(boss, false);
        centerEnemy->transform().SetLocalPosition({0, kBossHeight / 2, 0});
    }
    ApplyController(boss, "BOS_APEX");
    // Possible only now: AddPlayerComponents has created the movement component, and `centerEnemy`
    // hangs on the boss at half its height, which makes the shots aim at its middle.
    if (auto* movement = model->GetComponent<Final_PlayerMovement>()) movement->EnemyTarget = centerEnemy;
    boss->SetTag("Enemy");
    // Colliders survive the stripping, so the capsule is only for a model that brings none on its
    // root.
    if (!boss->GetComponent<engine::Collider>()) AddCapsule(*boss, kBossRadius, kBossHeight, false);

    engine::GameObject* shield = runtime().CreateGameObject("Shield", boss);
    shield->SetTag("Shield");
    shield->transform().SetLocalPosition({0, kBossHeight / 2, 0});
    auto* sphere = shield->AddComponent<engine::SphereCollider>();
    // As a trigger the sphere reports contacts without pushing other bodies away.
    sphere->SetIsTrigger(true);
    auto* look = boss->AddComponent<AdditionalScriptForFinal>();
    look->shield = shield;
    look->shieldCollider = sphere;
    shield->transform().SetLocalScale(engine::Vec3::One() * AdditionalScriptForFinal::kNormal);

    auto* enemy = boss->AddComponent<Final_Enemy>();
    enemy->target = model;
    enemy->hommingObject = hommingObject;
    enemy->missileDamage = settings.missileDamage;
    enemy->missileSpeed = settings.missileSpeed;
    enemy->missileTurn = settings.missileTurn;
    enemy->missileAlwaysHoming = settings.missileAlwaysHoming;
    if (arena) {
        enemy->spawnLeft = arena->Find("Spawn_1");
        enemy->spawnRight = arena->Find("Spawn_2");
    }
    if (singleTargetGroup) {
        // The centre markers are preferred as camera targets; a scene without them frames the
        // fighters' own origins. The last argument gives each member its fighter's height, 8 for
        // the robot and 16 for the boss.
        singleTargetGroup->AddMember(centerPlayer ? centerPlayer : model, 1, kPlayerHeight);
        singleTargetGroup->AddMember(centerEnemy ? centerEnemy : boss, 1, kBossHeight);
    }
    if (arenaCamera) {
        for (engine::CameraOrbit& orbit : arenaCamera->orbits) orbit.trackedObjectOffset = {};
        // Only the middle orbit gets the boss distance; the other orbits keep their radius.
        arenaCamera->orbits[engine::FollowCameraRig::kMiddle].radius = kBossCameraDistance;
    }
}

// Builds the robot, then the crowd manager, then one fighter for each key in `normalEnemys`, and
// announces the player last. `normalEnemies` holds only those that could be spawned, so its
// indices may differ from those of `normalEnemys`.
void FinalManager::EnemyModeSetup() {
    if (singleTargetGroup) singleTargetGroup->gameObject().SetActive(false);
    if (arenaCamera && threeTargetGroup) arenaCamera->lookAt = threeTargetGroup->gameObject().Ref();
    engine::GameObject* model = SpawnModel(temp_playerName, kPlayerStart);
    if (!model) return;
    if (const FinalBattleData* data = GetObjectKarakter(temp_playerName)) p_ImageUi = data->picImage;
    // The sensor's collider outlives the stripping too, so it goes on the layer set aside from
    // raycasts.
    if (engine::GameObject* sensor = model->FindChild("EnemySensor")) sensor->SetLayer(engine::kIgnoreRaycastLayer);
    AddPlayerComponents(model);
    // Made before the enemies are spawned, so that an observer for their slot requests exists when
    // the chase starts.
    if (!enemyManager) enemyManager = gameObject().AddComponent<FinalEnemyManager>();
    for (std::size_t k = 0; k < normalEnemys.size(); ++k) {
        // Index 0 stands at x = -43, index 1 at 0 and index 2 at 43, all of them 90 units ahead of
        // the player's start at z = -30.
        const float x = k == 0 ? -43.0f : k == 1 ? 0.0f : 43.0f;
        engine::GameObject* enemy = SpawnNormalEnemy(k, {x, 0, 60});
        if (!enemy) continue;
        if (k < centerNormalEnemys.size() && centerNormalEnemys[k]) {
            centerNormalEnemys[k]->SetParent(enemy, false);
            centerNormalEnemys[k]->transform().SetLocalPosition({0, kEnemyHeight / 2, 0});
        }
        // One bar stands for all enemies, so it shows the picture of the first one that has an
        // entry.
        if (e_ImageUi.empty())
            if (const FinalBattleData* data = GetObjectKarakter(normalEnemys[k])) e_ImageUi = data->picImage;
        if (threeTargetGroup) threeTargetGroup->AddMember(enemy, 1, kEnemyHeight);
        normalEnemies.push_back(enemy);
    }
    if (arenaCamera)
        for (engine::CameraOrbit& orbit : arenaCamera->orbits) orbit.trackedObjectOffset = {0, 4.5f, 0};
    // Posted last, when the enemies are active and can take the player's position; sent earlier,
    // it would pass before they exist.
    PostNotification(this, DvMessageCenter::HACKNSLASH_ENEMY_SETPLAYERPOS, DvPayload::Ref(model->shared_from_this()));
}

// Builds one of the city's fighters with its behaviour left on, unlike the player and the boss.
// The arena's numbers are written while the object is switched off, so the fighter starts with
// them when it is activated.
engine::GameObject* FinalManager::SpawnNormalEnemy(std::size_t k, engine::Vec3 position) {
    const std::string& cid = normalEnemys[k];
    // Each enemy's own name: the crowd slots and the hits find an enemy by it.
    engine::GameObject* enemy = SpawnModel(cid, position, false, cid + "_" + std::to_string(k + 1));
    if (!enemy) return nullptr;
    enemy->SetActive(false);
    // Adds the arena's animator only when the model has none anywhere in its tree.
    if (!enemy->GetComponentInChildren<engine::Animator>(true))
        if (const FinalBattleData* data = GetObjectKarakter(cid)) {
            const GameMaster* master = GameMaster::instance;
            const engine::Asset* asset = master ? master->GetLoadedObject(data->controller) : nullptr;
            if (auto controller = asset ? asset->Share<engine::AnimatorController>() : nullptr)
                enemy->AddComponent<engine::Animator>(std::move(controller));
        }
    // The lines below use the fighter without a null check, so after this call the object must
    // carry an EnemyMainGameBehaviour.
    CompleteFighter(*enemy);
    auto* fighter = enemy->GetComponent<EnemyMainGameBehaviour>();
    fighter->isFinalBattle = true;
    fighter->thisEnemyID = static_cast<int>(k) + 1;
    fighter->moveSpeed = settings.enemySpeed;
    fighter->attackDistance = settings.enemyAttackDistance;
    // The damage the player's hits do to this enemy, cut to a whole number: 160.75 becomes 160.
    fighter->otherAttackPower = static_cast<int>(p_Damage);
    const GameMaster* master = GameMaster::instance;
    if (const CharacterData* data = master ? master->GetCharData(cid) : nullptr) {
        // Enemies have a multiplier table of their own, read at the player's level; outside the
        // table the multiplier is 0.
        int m = 0;
        if (playerLevel >= 0 && static_cast<std::size_t>(playerLevel) < master->enemyStatMultiplier.size())
            m = master->enemyStatMultiplier[static_cast<std::size_t>(playerLevel)];
        const EnemyStats stats = EnemyStatsFor(*data, playerLevel, m);
        fighter->health = static_cast<float>(stats.health);
        fighter->attackPower = stats.attack;
        fighter->defense = stats.defense;
    } else {
        runtime().log().Error("final battle: no character data for \"" + cid +
                              "\"; the enemy fights with the city's default numbers");
    }
    enemy->SetActive(true);
    // The tap ray looks for this tag; the fighter tags itself "Enemy" when it wakes.
    enemy->SetTag("Minibos_Final");
    return enemy;
}

// Dead enemies and negative health count as 0, so one overkill can't eat into the others' share:
// 120, -15 and 45 add up to 165. Despawned enemies are only switched off by the crowd manager,
// which keeps the pointers in this list usable.
float FinalManager::NormalEnemiesHealth() const {
    float total = 0;
    for (const engine::GameObject* enemy : normalEnemies)
        if (const auto* fighter = enemy->GetComponent<EnemyMainGameBehaviour>())
            total += fighter->isAlive ? std::max(0.0f, fighter->currentHealth) : 0.0f;
    return total;
}

// Polls the sum because the fighters take their damage on their own. The bar is moved only when
// the sum differs from the last one shown, and the end of the fight is left to OnHealthBarZero.
void FinalManager::Update() {
    if (currentState != FinalBattleState::EnemyState || GameEnd || normalEnemies.empty()) return;
    const float total = NormalEnemiesHealth();
    if (total == e_HealthPoint) return;
    e_HealthPoint = total;
    if (uiManager) uiManager->MoveEnemyBar(e_HealthPoint);
}

void FinalManager::StartAttackPlayer() {
    if (!GameEnd) PostNotification(this, DvMessageCenter::DISABLE_MOVEMENT, true);
}

void FinalManager::StartProjectileAttack() {
    if (!GameEnd) PostNotification(this, DvMessageCenter::START_ANIM_SPECIFIC, std::int32_t{0});
}

// Casts a ray and climbs from the collider it hit to the tagged enemy root, since the hit may be
// on a child. A tap that finds no living enemy returns early and leaves the current selection as
// it was.
void FinalManager::TapAt(engine::Vec2 screenPoint) {
    if (currentState != FinalBattleState::EnemyState || GameEnd || !arenaCamera) return;
    const auto* camera = arenaCamera->gameObject().GetComponent<engine::Camera>();
    const auto* world = runtime().FindService<engine::PhysicsWorld>();
    if (!camera || !world) return;
    const engine::Ray ray = camera->ScreenPointToRay(screenPoint);
    const auto hit = world->Raycast(ray.origin, ray.direction, kRayLength, ignoreMask);
    if (!hit) return;
    engine::GameObject* object = &hit->gameObject();
    while (object && !object->CompareTag("Minibos_Final")) object = object->parent();
    if (!object) return;
    // A dead enemy's death message has already gone by, so nothing would clear the selection if it
    // were picked now.
    if (const auto* fighter = object->GetComponent<EnemyMainGameBehaviour>(); fighter && !fighter->isAlive) return;
    selectedEnemy = object;
    PostNotification(this, DvMessageCenter::SELECTED_ENEMY_BOSS, DvPayload::Ref(object->shared_from_this()));
    arenaCamera->lookAt = object->Ref();
    if (arrowSelection) {
        arrowSelection->SetParent(object, true);
        // The arrow is placed in world space at the enemy's height of 2.5 and, being its child,
        // moves along with it.
        arrowSelection->transform().SetPosition(object->transform().position() + engine::Vec3{0, kEnemyHeight, 0});
        arrowSelection->SetActive(true);
    }
    // The ranged shots fly at the selected enemy.
    if (auto* movement = player ? player->GetComponent<Final_PlayerMovement>() : nullptr) {
        // The root is the fallback; a centre marker attached to this enemy replaces it, so shots
        // aim at y = 1.25 rather than at the feet.
        movement->EnemyTarget = object;
        for (engine::GameObject* center : centerNormalEnemys)
            if (center && center->parent() == object) movement->EnemyTarget = center;
    }
}

// Undoes what TapAt set: the arrow, the camera's target and the aim of the shots. The arrow is
// detached so that it no longer hangs on the enemy that fell.
void FinalManager::ClearSelection() {
    selectedEnemy = nullptr;
    if (arrowSelection) {
        arrowSelection->SetActive(false);
        arrowSelection->SetParent(nullptr, true);
    }
    if (arenaCamera && threeTargetGroup) arenaCamera->lookAt = threeTargetGroup->gameObject().Ref();
    if (auto* movement = player ? player->GetComponent<Final_PlayerMovement>() : nullptr)
        movement->EnemyTarget = nullptr;
}

// Compares the id in the message with the selected fighter's, so the death of another enemy leaves
// the selection alone.
void FinalManager::OnNormalEnemyDied(DvSender, const DvPayload& e) {
    const auto* id = e.TryGet<std::int32_t>();
    if (currentState != FinalBattleState::EnemyState || !id || !selectedEnemy) return;
    if (const auto* fighter = selectedEnemy->GetComponent<EnemyMainGameBehaviour>();
        fighter && fighter->thisEnemyID == *id)
        ClearSelection();
}

void FinalManager::OnPlayerGotHit(DvSender, const DvPayload& e) {
    // An enemy's strike counts like a missile: the player's defence takes its share.
    if (const auto* damage = e.TryGet<std::int32_t>(); damage && !GameEnd)
        PostNotification(this, DvMessageCenter::REDUCE_HEALTH_PLAYER, *damage);
}

void FinalManager::OnEnemyGotHit(DvSender, const DvPayload&) {
    // The city's enemies take their own hits; the bar follows their health.
    if (currentState == FinalBattleState::EnemyState) return;
    // Hits on the boss take a second step through REDUCE_HEALTH_ENEMY, which OnReduceHealthEnemy
    // answers.
    PostNotification(this, DvMessageCenter::REDUCE_HEALTH_ENEMY, static_cast<std::int32_t>(p_Damage));
}

void FinalManager::OnReduceHealthEnemy(DvSender, const DvPayload&) {
    if (GameEnd || currentState == FinalBattleState::EnemyState) return;
    // The amount in the message isn't read: each notification takes one full `p_Damage`, and the
    // result stops at 0.
    e_HealthPoint = std::max(0.0f, e_HealthPoint - p_Damage);
    if (uiManager) uiManager->MoveEnemyBar(e_HealthPoint);
}

void FinalManager::OnReduceHealthPlayer(DvSender, const DvPayload& e) {
    if (GameEnd) return;
    const float a = static_cast<float>(e.ValueOr<std::int32_t>(0));
    // The defence share comes off the hit first: a hit of 40 with a `p_DefendPoint` of 0.25 costs
    // 40 - 10 = 30. A message without a number counts as 0 and changes nothing.
    p_HealthPoint = std::max(0.0f, p_HealthPoint - (a - p_DefendPoint * a));
    if (uiManager) uiManager->MovePlayerBar(p_HealthPoint);
}

void FinalManager::OnReduceShield(DvSender, const DvPayload& e) {
    const std::int32_t a = e.ValueOr<std::int32_t>(0);
    // This also ends the nested call: the 0 posted below arrives here again and is dropped, while
    // other observers can take it as the sign that the shield has broken.
    if (s_HealthPoint <= 0 || a <= 0 || GameEnd) return;
    s_HealthPoint -= a;
    if (s_HealthPoint <= 0) {
        // Surplus damage is lost: a hit of 100 on 30 remaining points leaves 0, not -70.
        s_HealthPoint = 0;
        PostNotification(this, DvMessageCenter::REDUCE_SHIELD_ENEMY, std::int32_t{0});
    }
}

void FinalManager::OnResetShield(DvSender, const DvPayload&) { s_HealthPoint = settings.shieldHealth; }

// Closes the fight. The value 1 means the enemy's bar, anything else the player's. A message for
// the second bar can still arrive afterwards, so `firstEmptyBar` keeps the first result.
void FinalManager::OnHealthBarZero(DvSender, const DvPayload& e) {
    const std::int32_t bar = e.ValueOr<std::int32_t>(0);
    if (bar == 1) {
        runtime().log().Info("Enemy Lose");
        // A win adds two stars with a cap of 3: 0 becomes 2, and 2 becomes 3.
        userStars = std::min(3, userStars + 2);
    } else {
        runtime().log().Info("Player Lose");
        // The enemies stop the chase (the boss stops on its own at the end).
        if (!GameEnd && currentState == FinalBattleState::EnemyState)
            PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DEAD);
    }
    if (firstEmptyBar < 0) firstEmptyBar = bar == 1 ? 1 : 0;
    GameEnd = true;
    KeepStars();
}

// Writes only an improvement on the stored result, so a loss without stars or a repeated call
// doesn't save again.
void FinalManager::KeepStars() {
    GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData || userStars <= 0) return;
    if (master->playerData->MapGetBossStar(kFinalMapSlot, 0) >= userStars) return;
    master->playerData->MapSetBossStar(kFinalMapSlot, 0, userStars);
    master->SavePlayerData();
}

void FinalManager::BackToMainMenu() {
    // The flag is never reset, so repeated presses start a single routine; this manager is on its
    // way out with the scene.
    if (leaving_) return;
    leaving_ = true;
    StartRoutine(Leave());
}

engine::Routine FinalManager::Leave() {
    if (GameMaster* master = GameMaster::instance) master->mainmenuBackTo = MenuPanelTypes::MAIN;
    PostNotification(this, DvMessageCenter::ENCLOSURE_STATE_UPDATE, std::int32_t{0});
    // Gives the curtain time to close before the scene changes.
    co_await engine::WaitForSeconds(0.7);
    // The instance is looked up again because it may have gone during the wait. The target has to
    // be set before the loading scene starts, which is where it is needed.
    if (GameMaster* master = GameMaster::instance) master->nextSceneName = "MainMenu_Scene";
    runtime().LoadScene("Loading_Scene");
}

}  // namespace vexor
