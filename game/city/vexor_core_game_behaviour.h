#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/named_event.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/information_window_client.h"
#include "game/city/i_enemy_manager.h"
#include "game/progress/core_map_state_data.h"

namespace engine {
class Asset;
class Camera;
class FollowCameraRig;
class NavMeshSurface;
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

class BossHealthBehaviour;
class BuildingManagerBehaviour;
class GameMaster;
class GameResultPanelBase;
class IEnemyManager;
class InfoTextPanel;
struct CharacterData;

/// Stars of a won boss battle: 2 for losing at most a fifth of the health, 1 for less than half, else 0; and 1
/// more for a battle under 60 whole seconds of `bossTimer`.
int BossBattleStars(float healthLost, int bossTimer);
/// The boss score base of a map (`selectedMap` 1, 2, 3): 850, 1400, 2000; 0 for any other.
int BossScoreBase(int selectedMap);
/// The run's own score: ceil(calories / 30) + 13 per enemy defeated.
int CityUserScore(int calories, int enemiesDefeated);
/// The game id of a city level's main score: 1, 5, 9 for levels 1, 2, 3 (9 for any other scene).
int CityAreaID(const std::string& sceneName);
/// Player damage for the enemies' statistics: ceil((atk x 0.25 + M) x (lv - 1) + atk), grown by the power-up's
/// "PWR_ATK_<P>" percentage (integer, truncated) when `powerUpFunc` has one.
int CityPlayerDamage(int charATK, int multiplier, int lv, const std::string& powerUpFunc);

/// The controller of a city level and of the colosseum (`isColoseum`): lays the city out, starts play with the
/// intro or a quick start, keeps the calories and enemy scores, runs boss battles and their result, pauses, leaves
/// through a building keeping the run's state, and ends the run when the robot falls.
///
/// A two-form boss (BOS_MORDAK) spawns both forms at the altar; the battle's result waits for the last form to
/// fall (or the player to die), and a boss death outside a battle is ignored.
class VexorCoreGameBehaviour : public engine::Component, public engine::INamedEventReceiver {
public:
    BuildingManagerBehaviour* buildingManager = nullptr;
    IEnemyManager* enemyManager = nullptr;
    engine::FollowCameraRig* playerFreelookCamera = nullptr;
    engine::GameObject* miniMapCamera = nullptr;
    /// Rebuilt once the layout stands, so the enemies walk around the buildings and props.
    engine::NavMeshSurface* navMeshSurface = nullptr;
    GameResultPanelBase* resultPanel = nullptr;
    bool isColoseum = false;
    engine::GameObject* Huds = nullptr;
    std::vector<engine::GameObject*> playables;
    int healValue = 100;
    std::string enemyCID;
    BossHealthBehaviour* bossHealthBar = nullptr;
    std::vector<std::string> scoreLabel{"Kalori", "Musuh"};
    engine::UIText* score01 = nullptr;
    engine::UIText* score02 = nullptr;
    InfoTextPanel* infoText = nullptr;
    engine::GameObject* resumeButton = nullptr;
    engine::GameObject* mainMenuButton = nullptr;
    /// Colosseum star thresholds on the run's score (content settings of the colosseum scene).
    std::vector<int> coloseumStarScores{130, 260, 390};
    /// Height of the minimap camera above its target.
    float miniMapHeight = 60;

    std::map<int, int> scoreList;
    bool isPaused = true;
    bool inBossBattle = false;
    int bossTimer = 0;
    std::optional<BuildingData> activeBuilding;
    float originalCameraOffset = -2;
    bool introFinished = false;
    bool resultHasMessage = false;
    std::string savedMessage;
    bool fogEnabled = true;
    /// Bosses of the current battle still standing.
    int bossesLeft = 0;
    InformationWindowClient infoWindow{this};

    void IntroMove();
    void ShowCharacter();
    void OnIntroFinished();
    void AddCalorie(int calorie);
    void CloseBossResult();
    void ChangeScene(const std::string& scenename);
    /// Colosseum stars of a run score against `coloseumStarScores`.
    int ColoseumStars(int score) const;
    bool OnNamedEvent(const engine::NamedEvent& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Observe(bool on);
    void SetupScoringSystem();
    engine::Routine SystemInitialization();
    engine::Routine IntroSequence();
    engine::Routine JumpInToActionSequence();
    engine::Routine BossBattleSequence();
    engine::Routine BossTimer();
    engine::Routine BossResult(float healthLost);
    engine::Routine ShowResumeLater();
    engine::Routine DeathSequence();
    engine::Routine ChangeSceneRoutine(std::string scenename);
    void BossSpawn(const std::string& cid, engine::Vec3 pos);
    void ShowScores();
    void Post(const DvName& name, const DvPayload& e = {});
    struct Experience {
        int exp = 0;
        int level = 0;
        int bar = 0;
    };
    /// The level rule on the selected robot: no experience for a locked robot (with the saved message).
    Experience AwardExperience(GameMaster& master, int exp);

    void OnDataLoaded(DvSender, const DvPayload&);
    void OnBuildingSpawnComplete(DvSender, const DvPayload&);
    void OnEnemySpawnPos(DvSender, const DvPayload& e);
    void OnSetCameraTarget(DvSender, const DvPayload& e);
    void OnChangeCameraOffset(DvSender, const DvPayload& e);
    void OnPlayerReady(DvSender, const DvPayload&);
    void OnItemPickup(DvSender, const DvPayload& e);
    void OnEnemyKilled(DvSender, const DvPayload& e);
    void OnBossBattleStart(DvSender, const DvPayload& e);
    void OnBossBattleDied(DvSender, const DvPayload& e);
    void OnPlayerDead(DvSender, const DvPayload&);
    void OnChangeLevel(DvSender, const DvPayload& e);
    void OnPauseButton(DvSender, const DvPayload&);
    void OnPauseMenuButtonPress(DvSender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender, const DvPayload& e);

    std::weak_ptr<engine::GameObject> cameraTarget_;
    std::unique_ptr<IEnemyManager> enemyLink_;
    bool runEnded_ = false;
    bool leaving_ = false;
};

}  // namespace vexor
