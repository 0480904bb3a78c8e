#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class Runtime;
class UIText;
}  // namespace engine

namespace vexor {

class CurtainAnimator;

/// The curtain every scene but the loading scene shows while it opens and before it is left, with a saying on it.
/// A random quote is picked each time it is enabled and each time the curtain closes (ENCLOSURE_STATE_UPDATE 0);
/// every ENCLOSURE_STATE_UPDATE then sets the animator's "EnclosureState". Quotes are drawn from the runtime's
/// `Random` service; without one the first quote is shown.
class ChangeSceneClosureBehaviour : public engine::Component {
public:
    CurtainAnimator* animator = nullptr;
    engine::UIText* quoteText = nullptr;
    std::vector<std::string> quoteOfTheDay;

    /// Adds the closed curtain to a scene under `parent` (null: a root): "Curtain" holding "Panel" with "Quote",
    /// with the built-in quotes. The scene's controller opens it (ENCLOSURE_STATE_UPDATE 1) once its content is
    /// ready.
    static ChangeSceneClosureBehaviour* Build(engine::Runtime& runtime, engine::GameObject* parent = nullptr);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEnclosureState(DvSender sender, const DvPayload& e);
    void PickQuote();
};

}  // namespace vexor
