/*
 * Gathers the race's data and turns it into the result panel and saved progress. Calories and time
 * arrive as notifications, while the cars' controllers report waypoints and add themselves to
 * rankPos as they finish. In the other direction, the pedal buttons raise the static Accelerate
 * and Break events that the controllers listen to. ShowResult works from whatever has arrived by
 * then and runs only once, so later values do not reach the panel.
 */
#include "game/racing/game_recorder_racing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/racing/racing_rules.h"

namespace vexor {

namespace {
void SetText(engine::UIText* label, const std::string& text) {
    // Labels are optional: a layout without one just doesn't show that value.
    if (label) label->SetText(text);
}

/// A float as the default number format writes it: up to seven significant digits.
std::string DefaultNumber(float value) {
    char text[32];
    // Seven digits with sign, point and exponent fit easily in 32 bytes. 83.25 is written as
    // "83.25", without trailing zeros.
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}
}  // namespace

void GameRecorderRacing::OnEnable() {
    auto& bus = DvNotificationCenter::instance();
    bus.AddObserver(DvHandler::Of<&GameRecorderRacing::OnReady>(this), DvMessageCenter::RACING_READY);
    bus.AddObserver(DvHandler::Of<&GameRecorderRacing::OnEnd>(this), DvMessageCenter::RACING_END);
    bus.AddObserver(DvHandler::Of<&GameRecorderRacing::OnCalorie>(this), DvMessageCenter::RACING_UPDATE_CALORIE);
    bus.AddObserver(DvHandler::Of<&GameRecorderRacing::OnTime>(this), DvMessageCenter::RACING_UPDATE_TIME);
}

void GameRecorderRacing::OnDisable() {
    auto& bus = DvNotificationCenter::instance();
    bus.RemoveObserver(DvHandler::Of<&GameRecorderRacing::OnReady>(this), DvMessageCenter::RACING_READY);
    bus.RemoveObserver(DvHandler::Of<&GameRecorderRacing::OnEnd>(this), DvMessageCenter::RACING_END);
    bus.RemoveObserver(DvHandler::Of<&GameRecorderRacing::OnCalorie>(this), DvMessageCenter::RACING_UPDATE_CALORIE);
    bus.RemoveObserver(DvHandler::Of<&GameRecorderRacing::OnTime>(this), DvMessageCenter::RACING_UPDATE_TIME);
}

void GameRecorderRacing::OnCalorie(DvSender, const DvPayload& e) {
    // The payload is a running total, not a step, so the latest value replaces the old one. A
    // payload of another type is ignored.
    if (const auto* calories = e.TryGet<std::int32_t>()) playerResultData.total_calori = *calories;
}

void GameRecorderRacing::OnTime(DvSender, const DvPayload& e) {
    if (const auto* time = e.TryGet<float>()) playerResultData.time = *time;
}

void GameRecorderRacing::AddPlayer(int index, engine::Transform* transform) {
    if (index < 0) return;
    // Cars may be added in any order. Adding index 2 first makes three entries, the first two null
    // until their cars arrive, so readers must test for null.
    if (static_cast<int>(players.size()) <= index) players.resize(index + 1, nullptr);
    players[index] = transform;
}

void GameRecorderRacing::SetNodes(const std::vector<engine::Transform*>& path) {
    nodes = path;
    d_players.clear();
    // One row for each of the three cars, with the id equal to the row's index. UpdateNodes relies
    // on that when it uses the id as an index, and rejects ids outside the list.
    for (int id = 0; id < 3; ++id)
        d_players.push_back({id, 0, 0});
}

void GameRecorderRacing::UpdateNodes(int id, int node) {
    if (id < 0 || id >= static_cast<int>(d_players.size())) return;
    DetailPlayerInfo& info = d_players[id];
    info.node = node;
    const bool known = node >= 0 && node < static_cast<int>(nodes.size()) && nodes[node] &&
                       id < static_cast<int>(players.size()) && players[id];
    // Measured once, when a waypoint is reached, from the car to the node it reported. An unknown
    // node or car gives 0.
    info.distance = known ? engine::Distance(players[id]->position(), nodes[node]->position()) : 0;
    // The speed label is refreshed only here, when a car passes a waypoint, and not every frame.
    SetText(speedText, std::to_string(std::lround(speedPlayer)));
}

void GameRecorderRacing::SetPlayerName(const std::string& name) {
    playerResultData.sprite_name = name;
    GameMaster* master = GameMaster::instance;
    if (!master || !r_image) return;
    // The sprite is looked up only to check that it exists. The image is given the name, and keeps
    // its old picture if there is none.
    if (auto sprite = master->GetSprite(master->selectedCharImgLarge)) r_image->SetSprite(master->selectedCharImgLarge);
}

// The first call stores the current picture in `normal` and shows the pressed one; the next call
// puts it back. Each button needs its own `normal`, or one would restore the other's picture.
void GameRecorderRacing::Toggle(engine::UIImage* image, const std::string& pressed, std::string& normal) {
    if (!image) return;
    if (image->sprite() == pressed) {
        image->SetSprite(normal);
    } else {
        normal = image->sprite();
        image->SetSprite(pressed);
    }
}

void GameRecorderRacing::ButtonAcceleratePress(engine::UIImage* image) {
    Toggle(image, buttonSprite[0], accelNormal_);
    // Raised even without an image. Each call flips both the picture and the controller's pedal
    // flag, so the two stay in step as long as press and release both come through here.
    Accelerate.Raise();
}

void GameRecorderRacing::ButtonBreakPress(engine::UIImage* image) {
    Toggle(image, buttonSprite[1], brakeNormal_);
    Break.Raise();
}

void GameRecorderRacing::ShowResult() {
    // Keeps experience, stars and score from being granted and sent twice.
    if (resultShown) return;
    resultShown = true;
    const auto mine = std::find(rankPos.begin(), rankPos.end(), 0);
    // rankPos holds ids in order of arrival and 0 is the player, so {1, 0} gives rank 2. If the
    // player has not finished, the rank keeps its earlier value.
    if (mine != rankPos.end()) playerResultData.rank = static_cast<int>(mine - rankPos.begin()) + 1;
    const int calories = playerResultData.total_calori;
    // The stars come first because the score is worked out from them.
    starCount = RacingStars(playerResultData.rank, calories);
    totalScore = RacingScore(calories, starCount);

    GameMaster* master = GameMaster::instance;
    RaceLevelOutcome level;
    expGained = 0;
    if (master && master->playerData) {
        PlayerData& progress = *master->playerData;
        const std::string& cid = master->selectedCID;
        // Whole-number division: a score of 500 gives 83. A robot that is not unlocked earns
        // nothing.
        expGained = progress.VexorGetUnlocked(cid) ? totalScore / 6 : 0;
        level = ApplyRaceLevelRule(progress, cid, expGained, master->expTreshold);
        master->SaveMiniGameStarForMap(0, starCount);
        // Comes after the level rule and the stars, so that both are part of what is saved.
        master->SavePlayerData();
        master->StartRoutine(master->SendScoreToServer(kGameId, totalScore));
    } else {
        runtime().log().Error("GameRecorderRacing: no game master; the result is shown but not kept");
    }

    if (parentScore) parentScore->SetActive(true);
    const int rank = playerResultData.rank;
    SetText(rank_ui, std::to_string(rank));
    SetText(rank_uiST, std::string(RankSuffix(rank)));
    SetText(timer_ui, DefaultNumber(playerResultData.time));
    SetText(brivanta_ui, std::to_string(calories));
    SetText(score_ui, std::to_string(totalScore));
    SetText(level_ui, "Level " + std::to_string(level.levelBefore));
    SetText(exp_val, std::to_string(expGained));
    // Bounded by both the stars earned and the images present, so a panel with fewer images is
    // fine.
    for (int i = 0; i < starCount && i < static_cast<int>(starsImage.size()); ++i)
        if (starsImage[i]) starsImage[i]->SetColor(engine::Color::White());

    threshold_exp = level.threshold;
    localLevel = level.levelBefore;
    float target = 1;
    float seconds = 1;
    // 30 of 120 fills the bar to 0.25 in 2 s; reaching the threshold fills it completely in 1 s. A
    // threshold of 0 goes to the other branch, so the division never has a zero divisor.
    if (expGained < threshold_exp) {
        target = static_cast<float>(expGained) / static_cast<float>(threshold_exp);
        seconds = 2;
    } else {
        overThreshold = true;
        expLeft = threshold_exp - expGained;
    }
    StartRoutine(ResultRoutine(target, seconds));
}

engine::Routine GameRecorderRacing::ResultRoutine(float barTarget, float barSeconds) {
    const double start = runtime().time().time;
    double waited = 0;
    // The bar always starts empty and fills along with the 4 s wait.
    while (waited < 4.0) {
        // Capped at 1, so the bar stops at its target while the wait goes on. With 2 s to fill, it
        // is halfway after 1 s and stays full from 2 s to 4 s.
        const float share = static_cast<float>(std::min(waited / barSeconds, 1.0));
        if (exp_ui) exp_ui->SetNormalizedValue(barTarget * share);
        co_await engine::NextFrame();
        waited = runtime().time().time - start;
    }
    // Sets the exact end value, whatever the last frame's timing was.
    if (exp_ui) exp_ui->SetNormalizedValue(barTarget);
    if (HUD) HUD->SetActive(false);
    if (endStageClosure) endStageClosure->SetActive(false);
    // The end button appears only now, so the result stays up for at least 4 s before the player
    // can leave with it.
    if (endButton) endButton->SetActive(true);
}

}  // namespace vexor
