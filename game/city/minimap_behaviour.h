#pragma once

#include "engine/core/component.h"
#include "engine/ui/tween.h"
#include "game/core/dv_handler.h"

namespace vexor {

/// The HUD's slide-in minimap: each UIBUTTON_MINI_MAP slides the panel sideways in 0.5 s (sine in and out) to
/// `openY` when closed and `closeY` when open (horizontal positions despite their names).
class MinimapBehaviour : public engine::Component {
public:
    float openY = -533;
    float closeY = -838;
    bool isOpen = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMiniMap(DvSender, const DvPayload&);
    engine::TweenHandle tween_{};
};

}  // namespace vexor
