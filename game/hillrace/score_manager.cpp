/*
 * Runs one race from car placement to the result panel, driven by notifications. Start launches
 * the set-up routine, which either opens the car choice and ends, or places the car and sets
 * gameStart; a confirmed choice runs the same routine again. While gameStart holds, Update copies
 * calories and distance to the HUD. The first valid race result clears it, computes the rewards
 * and fills the panel. Pausing freezes the time scale, and once leaving_ is set, further pause and
 * menu input is ignored.
 */
#include "game/hillrace/score_manager.h"

#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/hillrace/car_controller_2d.h"
#include "game/hillrace/hill_race_rules.h"
#include "game/hillrace/timer_progress.h"
#include "game/menu/select_car_behaviour.h"
#include "game/progress/player_data.h"

namespace vexor {

namespace {
constexpr engine::Color kStarOn = engine::Color::White();
constexpr engine::Color kStarOff{0.35f, 0.35f, 0.40f, 1};

// Scene references are optional: an unset one is skipped, so callers pass them unchecked.
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
void SetText(engine::UIText* label, const std::string& text) {
    if (label) label->SetText(text);
}
}  // namespace

// One table serves both directions, so every handler added on enable is also removed on disable.
void ScoreManager::Observe(bool add) {
    ScoreManager* self = this;
    auto& bus = DvNotificationCenter::instance();
    const std::pair<DvHandler, DvName> table[] = {
        {DvHandler::Of<&ScoreManager::OnSpawnParticle>(self), DvMessageCenter::VEXORHILL_SPAWN_PARTICLE},
        {DvHandler::Of<&ScoreManager::OnItemPickup>(self), DvMessageCenter::GAMEMANAGER_ITEM_PICKUP},
        {DvHandler::Of<&ScoreManager::OnRacingResult>(self), DvMessageCenter::RACING_RESULT},
        {DvHandler::Of<&ScoreManager::OnPause>(self), DvMessageCenter::UIBUTTON_PAUSE_BUTTON},
        {DvHandler::Of<&ScoreManager::OnGameParam>(self), DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT},
    };
    for (const auto& [handler, name] : table) {
        if (add)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

void ScoreManager::OnEnable() {
    Observe(true);
}
void ScoreManager::OnDisable() {
    Observe(false);
}

void ScoreManager::Post(const DvName& name, const DvPayload& e) {
    DvNotificationCenter::instance().PostNotification(name, this, e);
}

void ScoreManager::Start() {
    runtime().time().timeScale = 1;
    for (engine::UIImage* star : StarImage)
        if (star) star->SetColor(kStarOff);
    Show(GameResultNotification, false);
    StartRoutine(SetUp());
}

// Runs from Start and again after a car is confirmed. Each early exit leaves gameStart false, so
// the HUD stays idle; confirming while there is still no car to drive opens the choice again.
engine::Routine ScoreManager::SetUp() {
    Show(endButton, false);
    GameMaster* master = GameMaster::instance;
    if (!master) {
        runtime().log().Error("hill race: no game master, no car to place");
        co_return;
    }
    // A car chosen for the city race (a "_CAR" model) cannot drive here.
    if (!master->selectedCarCID.ends_with("_HILL")) master->selectedCarCID.clear();
    const CharacterData* robot = master->GetSelectedCharData();
    if ((!robot || robot->charR_SPD <= 0) && master->selectedCarCID.empty()) {
        // A robot without a car form drives a car chosen here first.
        Show(showCarContainer, true);
        Show(selectCar, true);
        if (selectCar)
            if (auto* choice = selectCar->GetComponent<SelectCarBehaviour>()) choice->StartPopulateCar();
        co_return;
    }
    // A robot with a car form and no chosen car drives its own: selectedCID "R1" gives "R1_HILL",
    // the suffix the check above demands.
    if (master->selectedCarCID.empty()) master->selectedCarCID = master->selectedCID + "_HILL";
    Show(selectCar, false);
    Show(showCarContainer, false);
    if (VexorImage) {
        const auto sprite = master->GetSprite(master->selectedCharImgLarge, 100);
        VexorImage->SetSprite(sprite && sprite->texture ? sprite->texture->name : std::string());
    }
    master->mainmenuLastPanel = MenuPanelTypes::MAIN;
    master->mainmenuBackTo = MenuPanelTypes::MAIN;

    const engine::Asset* asset = master->GetLoadedObject(master->selectedCarCID);
    const auto* model = asset ? asset->As<engine::ObjectTemplate>() : nullptr;
    engine::GameObject* carObject = nullptr;
    if (model) {
        const engine::Vec3 at = PlayerHolder ? PlayerHolder->transform().position() : engine::Vec3{};
        carObject =
            runtime().Instantiate(engine::TemplateData{model->templateName, master->selectedCarCID, model->data}, at,
                                  {}, PlayerHolder, master->selectedCarCID);
    }
    car = carObject ? carObject->GetComponentInChildren<CarController2D>(true) : nullptr;
    if (!car) {
        runtime().log().Error("content error: no hill car \"" + master->selectedCarCID + "\" to drive");
        co_return;
    }
    // Reached only with a car in place. gameStart comes last, and from then on it also turns
    // ConfirmCar into a no-op.
    Post(DvMessageCenter::DATA_GAMEDATA_READY);
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{1}));
    gameStart = true;
}

void ScoreManager::Update() {
    if (!gameStart) return;
    SetText(CalorieDisplayOnGame, std::to_string(calorie));
    if (!car) return;
    // The cast drops the fraction, so x = 12.9 shows 12. At -1 or less the label keeps its last
    // text while distance itself goes negative.
    distance = static_cast<int>(car->transform().position().x);
    if (distance >= 0) SetText(DistanceDisplayOnGame, std::to_string(distance));
}

void ScoreManager::OnSpawnParticle(DvSender, const DvPayload& e) {
    const engine::Vec3* at = e.TryGet<engine::Vec3>();
    if (!at || !HitEffect) return;
    HitEffect->transform().SetPosition(*at);
    HitEffect->Play();
}

void ScoreManager::OnItemPickup(DvSender, const DvPayload& e) {
    if (const auto* calories = e.TryGet<std::int32_t>()) calorie += *calories;
}

void ScoreManager::OnRacingResult(DvSender, const DvPayload& e) {
    const bool* win = e.TryGet<bool>();
    if (!win) {
        runtime().log().Warning("hill race: RACING_RESULT without a bool is ignored");
        return;
    }
    Result(*win);
}

// Each figure feeds the next: calories, distance, time and the outcome give the stars, calories
// and stars the score, and the score the experience. The player data is saved before the panel's
// numbers are written.
void ScoreManager::Result(bool win) {
    // The first result decides; a rock reaching the stopped car afterwards changes nothing.
    if (resultShown) return;
    resultShown = true;
    // The HUD stops following the car, so the distance keeps its value at the end (and a win's 1000).
    gameStart = false;
    if (car) distance = static_cast<int>(car->transform().position().x);
    // startTime holds the elapsed seconds. The timer changes it only in its own Update, so it does
    // not matter which of the two hears the result first.
    const float seconds = timer ? timer->startTime : 0.0f;
    starCount = HillStars(calorie, distance, seconds, win);
    for (int i = 0; i < static_cast<int>(StarImage.size()); ++i)
        if (StarImage[i]) StarImage[i]->SetColor(i < starCount ? kStarOn : kStarOff);
    totalScore = HillScore(calorie, starCount);
    Show(GameResultNotification, true);
    SetText(Txt_Gameover_ResultPanel, win ? "EXCELLENT" : "GAMEOVER");
    // Set after HillStars has used the measured position, so this fixed value does not influence
    // the stars or the score.
    if (win) distance = kHillWinDistance;

    GameMaster* master = GameMaster::instance;
    RaceLevelOutcome level;
    expGained = 0;
    if (master && master->playerData) {
        PlayerData& data = *master->playerData;
        const bool unlocked = data.VexorGetUnlocked(master->selectedCID);
        // Only an unlocked robot earns experience, a quarter of the score with the fraction
        // dropped: 1030 gives 257.
        expGained = unlocked ? totalScore / 4 : 0;
        level = RaceLevelStep(data, master->selectedCID, expGained, master->expTreshold);
        master->SaveMiniGameStarForMap(kHillMapSlot, starCount);
        master->SavePlayerData();
        master->StartRoutine(master->SendScoreToServer(kHillGameId, totalScore));
    }
    SetText(Txt_TotalScore_ResultPanel, std::to_string(totalScore));
    SetText(Txt_CalPoin_ResultPanel, std::to_string(calorie));
    SetText(Txt_Distance_ResultPanel, std::to_string(distance));
    SetText(Txt_EXP_ResultPanel, std::to_string(expGained));
    SetText(level_ui, "Level " + std::to_string(level.levelBefore));

    // The bar always runs from 0: to the gained share of the threshold over 2 s, or full over 1 s.
    threshold_exp = level.threshold;
    localLevel = level.levelBefore;
    // A gain equal to the threshold already fills the bar. For a gain of 0 or more this also keeps
    // a zero threshold out of the division below, which runs only when the threshold is above the
    // gain: 30 of 120 gives 0.25.
    overThreshold = expGained >= threshold_exp;
    expLeft = overThreshold ? threshold_exp - expGained : 0;
    if (exp_ui) {
        exp_ui->SetRange(0, 1);
        exp_ui->SetValue(0);
        const float target = overThreshold ? 1.0f : static_cast<float>(expGained) / static_cast<float>(threshold_exp);
        if (auto* tweens = runtime().FindService<engine::Tweens>()) {
            engine::TweenOptions options;
            options.owner = &gameObject();
            engine::UISlider* slider = exp_ui;
            bar_ = tweens->Tween<float>(
                0.0f, target, overThreshold ? 1.0f : 2.0f, [slider](float v) { slider->SetValue(v); }, options);
        } else {
            exp_ui->SetValue(target);
        }
    }
    StartRoutine(ShowEndButton());
}

engine::Routine ScoreManager::ShowEndButton() {
    co_await engine::WaitForSeconds(4.0);
    Show(endButton, true);
}

void ScoreManager::OnPause(DvSender, const DvPayload&) {
    // A pause during the exit would set the time scale back to 0 while ChangeScene is waiting.
    if (leaving_) return;
    isPaused = true;
    runtime().time().timeScale = 0;
    Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{1}));
}

// The same number means different things by state: 0 resumes while paused but otherwise confirms
// the car, and 1 leaves only when not paused. While paused, anything but 0 and 3 is dropped.
void ScoreManager::OnGameParam(DvSender, const DvPayload& e) {
    const auto* parameter = e.TryGet<std::int32_t>();
    if (!parameter || leaving_) return;
    if (isPaused) {
        if (*parameter == kPausedResume) {
            runtime().time().timeScale = 1;
            isPaused = false;
            Post(DvMessageCenter::PAUSEWINDOW_STATE_UPDATE, DvPayload(std::int32_t{0}));
        } else if (*parameter == kPausedQuit) {
            runtime().time().timeScale = 1;
            // Stopped before Leave, because Leave starts the scene change as a routine, which a
            // later stop could end too.
            runtime().StopAllRoutinesOfActiveScene();
            Leave("MainMenu_Scene");
        }
        return;
    }
    if (*parameter == kConfirmCar) {
        StartRoutine(ConfirmCar());
    } else if (*parameter == kLeave) {
        const GameMaster* master = GameMaster::instance;
        // Entered without a scene to go back to (straight from the menu), the race returns to the menu.
        Leave(master && !master->prevSceneName.empty() ? master->prevSceneName : std::string("MainMenu_Scene"));
    }
}

// Parameter 0 can also arrive during the drive or over the result, where the guard makes it do
// nothing. The panel is hidden after the 0.7 s wait and before SetUp, which may show it again.
engine::Routine ScoreManager::ConfirmCar() {
    if (gameStart || resultShown) co_return;
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.7);
    Show(selectCar, false);
    Post(DvMessageCenter::RACING_CAR_SELECTED);
    StartRoutine(SetUp());
}

// Setting the flag first means a second button press cannot start another scene change.
void ScoreManager::Leave(std::string target) {
    leaving_ = true;
    StartRoutine(ChangeScene(std::move(target)));
}

// The target is taken by value so the string lives in the routine across the wait. With a game
// master the name is handed over in nextSceneName and Loading_Scene is loaded; without one the
// target is loaded directly.
engine::Routine ScoreManager::ChangeScene(std::string target) {
    Show(endButton, false);
    GameMaster* master = GameMaster::instance;
    if (master) master->nextSceneName = target;
    Post(DvMessageCenter::ENCLOSURE_STATE_UPDATE, DvPayload(std::int32_t{0}));
    co_await engine::WaitForSeconds(0.7);
    runtime().LoadScene(master ? "Loading_Scene" : target);
}

}  // namespace vexor
