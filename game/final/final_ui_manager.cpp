/*
 * Animates two health bars and shows the result when one runs out. SetUp and the Move calls only
 * record a start, a goal and a duration in a Bar; Update then advances both through Step, which
 * writes the sliders and reports an empty bar.
 */
#include "game/final/final_ui_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/final/final_manager.h"

namespace vexor {

// The sliders are copied into the bars here, so they must be assigned before this runs; SetUp
// skips a bar without one.
void FinalUIManager::Awake() {
    player_.slider = playerBar;
    enemy_.slider = enemyBar;
    if (resultPanel) resultPanel->SetActive(false);
}

void FinalUIManager::SetUp(const std::string& playerPic, const std::string& enemyPic, float playerMax,
                           float enemyMax) {
    if (playerPortrait) playerPortrait->SetSprite(playerPic);
    if (enemyPortrait) enemyPortrait->SetSprite(enemyPic);
    for (auto [bar, maximum] : {std::pair{&player_, playerMax}, std::pair{&enemy_, enemyMax}}) {
        if (!bar->slider) continue;
        bar->slider->SetMinValue(0);
        bar->slider->SetMaxValue(std::max(maximum, 1.0f));
        // Move starts from the slider's current value, so this must be 0 first. The fill passes
        // change = false, or its start at 0 would count as defeat.
        bar->slider->SetValueWithoutNotify(0);
        Move(*bar, maximum, kFillSeconds, false);
    }
}

void FinalUIManager::MovePlayerBar(float value) { Move(player_, value, kMoveSeconds, true); }
void FinalUIManager::MoveEnemyBar(float value) { Move(enemy_, value, kMoveSeconds, true); }

bool FinalUIManager::ResultShown() const { return resultPanel && resultPanel->activeSelf(); }

// A new move replaces the running one from the value on display: if 800 is requested while the bar
// passes 950, it runs from 950 to 800 over a fresh duration.
void FinalUIManager::Move(Bar& bar, float value, float seconds, bool change) {
    if (!bar.slider) return;
    bar.from = bar.slider->value();
    bar.to = value;
    bar.duration = seconds;
    bar.elapsed = 0;
    bar.moving = true;
    bar.change = change;
}

void FinalUIManager::Update() {
    const float dt = runtime().time().deltaTime;
    Step(player_, 0, dt);
    Step(enemy_, 1, dt);
}

void FinalUIManager::Step(Bar& bar, int zeroId, float dt) {
    if (!bar.moving || dt <= 0) return;
    bar.elapsed += dt;
    const float t = bar.duration > 0 ? std::min(1.0f, bar.elapsed / bar.duration) : 1.0f;
    const float value = engine::Lerp(bar.from, bar.to, t);
    bar.slider->SetValue(value);
    // Cleared before the post, so a move that an observer starts stays active.
    if (t >= 1) bar.moving = false;
    if (bar.change && value <= 0) {
        PostNotification(this, DvMessageCenter::HEALTHBAR_ZERO, static_cast<std::int32_t>(zeroId));
        ShowResult();
    }
}

void FinalUIManager::ShowResult() {
    if (!resultPanel) return;
    const FinalManager* manager = FinalManager::instance;
    const bool won = manager && manager->firstEmptyBar == 1;
    const int userStars = manager ? manager->userStars : 0;
    if (resultText) resultText->SetText(won ? "MENANG" : "KALAH");
    if (starsText) starsText->SetText(std::to_string(userStars));
    // With 2 stars, images 0 and 1 stay lit and image 2 is greyed.
    for (int i = 0; i < 3; ++i)
        if (stars[i]) stars[i]->SetGreyed(i >= userStars);
    resultPanel->SetActive(true);
}

}  // namespace vexor
