/*
 * Shows a boss's name, picture and health, with the slider driven on a scale of 0 to 100.
 * SetBosHealthBar prepares the bar for a boss, and health notifications then move it while the
 * component is enabled.
 */
#include "game/city/boss_health_behaviour.h"

#include <algorithm>

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void BossHealthBehaviour::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&BossHealthBehaviour::OnHealthUpdate>(this),
                                                 DvMessageCenter::HACKNSLASH_BATTLE_BOSS_HP_UPDATE);
}

void BossHealthBehaviour::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&BossHealthBehaviour::OnHealthUpdate>(this),
                                                    DvMessageCenter::HACKNSLASH_BATTLE_BOSS_HP_UPDATE);
}

// Starts the bar full, so it belongs before the fight's first health update. A boss without a
// sprite or texture gets an empty sprite name.
void BossHealthBehaviour::SetBosHealthBar(const std::string& bossName,
                                          const std::optional<engine::Sprite>& bossSprite) {
    if (bossNameText) bossNameText->SetText(bossName);
    if (bossImage) bossImage->SetSprite(bossSprite && bossSprite->texture ? bossSprite->texture->name : std::string());
    if (healthSlider) healthSlider->SetValue(100);
}

void BossHealthBehaviour::OnHealthUpdate(DvSender, const DvPayload& e) {
    const float* percent = e.TryGet<float>();
    // Out-of-range values are pinned: 130 shows as 100, -5 as 0. A payload that is not a float
    // leaves the bar unchanged.
    if (percent && healthSlider) healthSlider->SetValue(std::clamp(*percent, 0.0f, 100.0f));
}

}  // namespace vexor
