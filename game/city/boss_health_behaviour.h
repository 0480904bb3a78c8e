#pragma once

#include <optional>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "game/core/dv_handler.h"

namespace engine {
class UIImage;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

/// The HUD's boss health bar: the boss's name, portrait and health in percent (HACKNSLASH_BATTLE_BOSS_HP_UPDATE).
class BossHealthBehaviour : public engine::Component {
public:
    engine::UIText* bossNameText = nullptr;
    engine::UIImage* bossImage = nullptr;
    engine::UISlider* healthSlider = nullptr;

    /// Name label, portrait, and the bar full (100).
    void SetBosHealthBar(const std::string& bossName, const std::optional<engine::Sprite>& bossSprite);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnHealthUpdate(DvSender, const DvPayload& e);
};

}  // namespace vexor
