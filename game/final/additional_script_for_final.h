#pragma once

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace vexor {

/// The shield's look: its size through the intro, when the boss grows it, when it breaks and when it comes back.
/// Each change eases the shield's scale to a new size over a set time; a shield at size 0 takes no hits.
class AdditionalScriptForFinal : public engine::Component {
public:
    static constexpr float kNormal = 42, kBig = 70;

    engine::GameObject* shield = nullptr;
    engine::Collider* shieldCollider = nullptr;
    engine::GameObject* introCamera = nullptr;  ///< The extra camera of the intro; hidden when it ends.

    float size() const { return size_; }
    float targetSize() const { return to_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ScaleTo(float size, float seconds);
    void Apply(float size);
    void OnIntroDetail(DvSender sender, const DvPayload& e);
    void OnAnimSpecific(DvSender sender, const DvPayload& e);
    void OnReduceShield(DvSender sender, const DvPayload& e);
    void OnResetShield(DvSender sender, const DvPayload& e);

    float size_ = kNormal;
    float from_ = kNormal;
    float to_ = kNormal;
    float duration_ = 0;
    float elapsed_ = 0;
};

}  // namespace vexor
