/*
 * Builds a closed curtain with a quote on it and keeps it in step with ENCLOSURE_STATE_UPDATE
 * messages. The message's integer goes to the CurtainAnimator, which does the moving, while this
 * component only chooses the text.
 */
#include "game/loading/change_scene_closure_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/loading/curtain_animator.h"
#include "game/loading/curtain_quotes.h"

namespace vexor {

ChangeSceneClosureBehaviour* ChangeSceneClosureBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent) {
    ChangeSceneClosureBehaviour* behaviour = nullptr;
    runtime.Build([&] {
        const CurtainAnimator::Parts parts = CurtainAnimator::BuildClosed(runtime, parent);
        engine::GameObject* quote = runtime.CreateGameObject("Quote", parts.panel);
        quote->AddComponent<engine::UIRect>();
        // Sits on the curtain object, not on the panel, because the animator deactivates the panel
        // once open; the observer thus stays registered to hear the next close.
        behaviour = parts.curtain->AddComponent<ChangeSceneClosureBehaviour>();
        behaviour->animator = parts.animator;
        behaviour->quoteText = quote->AddComponent<engine::UIText>();
        behaviour->quoteOfTheDay = CurtainQuotes::Builtin().quotes();
        return parts.curtain;
    });
    return behaviour;
}

void ChangeSceneClosureBehaviour::OnEnable() {
    // The curtain is built closed, so it needs a quote before any message arrives.
    PickQuote();
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&ChangeSceneClosureBehaviour::OnEnclosureState>(this),
                                                 DvMessageCenter::ENCLOSURE_STATE_UPDATE);
}

void ChangeSceneClosureBehaviour::OnDisable() {
    // Names the same method, object and message as OnEnable, so that it matches that registration.
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&ChangeSceneClosureBehaviour::OnEnclosureState>(this),
                                                    DvMessageCenter::ENCLOSURE_STATE_UPDATE);
}

void ChangeSceneClosureBehaviour::OnEnclosureState(DvSender, const DvPayload& e) {
    const std::int32_t* state = e.TryGet<std::int32_t>();
    if (!state) {
        runtime().log().Warning("curtain " + gameObject().Path() + ": ENCLOSURE_STATE_UPDATE without an integer");
        return;
    }
    // The text changes only on closing; on opening, the old quote stays readable through the fade.
    if (*state == 0) PickQuote();
    if (animator) animator->SetInteger(CurtainAnimator::kEnclosureState, *state);
}

void ChangeSceneClosureBehaviour::PickQuote() {
    if (!quoteText || quoteOfTheDay.empty()) return;
    auto* random = runtime().FindService<engine::Random>();
    const int count = static_cast<int>(quoteOfTheDay.size());
    // The result indexes the list directly, so this relies on Range leaving out its upper bound:
    // with 5 quotes it must give 0 to 4.
    const int index = random ? random->Range(0, count) : 0;
    quoteText->SetText(quoteOfTheDay[static_cast<std::size_t>(index)]);
}

}  // namespace vexor
