#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/city/city_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace vexor {

/// The arena's crowd around the player in the three-enemy mode. An enemy that starts its chase asks for a slot
/// (HACKNSLASH_AISTATE_PLAYER_FOUND with its name): it gets the first free entry of `crowdControl` with that
/// slot's offset from `offsetPos`, or, when every slot is held, no slot and an offset of 5 or 6 on both axes; the
/// answer goes out as HACKNSLASH_AISTATE_CROWD_POS. HACKNSLASH_BATTLE_ENEMY_RELEASECC frees a slot. There is no
/// pool in the arena: an enemy that would go back to one (after its death) is switched off for good.
class FinalEnemyManager : public engine::Component {
public:
    int maxCrowd = 3;
    /// Round the robot's arena body, within the enemies' reach.
    std::vector<engine::Vec3> offsetPos{{-3, 0, 0}, {3, 0, 0}, {0, 0, 3}};

    std::vector<std::string> crowdControl;
    std::shared_ptr<CrowdControlData> CCdata = std::make_shared<CrowdControlData>();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Observe(bool on);
    void OnPlayerFound(DvSender sender, const DvPayload& e);
    void OnReleaseCrowd(DvSender sender, const DvPayload& e);
    void OnReturnToPool(DvSender sender, const DvPayload& e);

    engine::Random* random_ = nullptr;
    std::unique_ptr<engine::Random> ownRandom_;
};

}  // namespace vexor
