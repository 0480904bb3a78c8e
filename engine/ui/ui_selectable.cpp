/*
 * Decides whether player input reaches a control and puts the obstacle into words. Blocker returns
 * at its first failing test, so the order of the tests decides which reason is reported. The
 * ToString phrases are worded to follow "is" in a sentence.
 */
#include "engine/ui/ui_selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

const char* ToString(UIBlock block) {
    switch (block) {
        case UIBlock::None:
            return "usable";
        case UIBlock::Hidden:
            return "hidden";
        case UIBlock::Disabled:
            return "disabled";
        case UIBlock::NotInteractable:
            return "not interactable";
        case UIBlock::GroupBlocked:
            return "blocked by a canvas group";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

UIBlock UISelectable::Blocker() const {
    const GameObject& object = gameObject();
    if (object.IsDestroyed() || !object.activeInHierarchy()) return UIBlock::Hidden;
    if (!enabled()) return UIBlock::Disabled;
    if (!interactable_) return UIBlock::NotInteractable;
    if (CanvasGroup::BlockingGroup(object)) return UIBlock::GroupBlocked;
    return UIBlock::None;
}

const CanvasGroup* UISelectable::BlockingGroup() const {
    return CanvasGroup::BlockingGroup(gameObject());
}

}  // namespace engine
