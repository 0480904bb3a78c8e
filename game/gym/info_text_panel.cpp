/*
 * Puts text on a label and shows or hides it through SetState, which drives either the animator's
 * bool or the object's active flag.
 */
#include "game/gym/info_text_panel.h"

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_text.h"

namespace vexor {

void InfoTextPanel::Show(const std::string& value) {
    // The text is set first, so the panel never starts in with the old value.
    SetText(value);
    SetState(true);
}

void InfoTextPanel::SetText(const std::string& value) {
    if (text) text->SetText(value);
}

void InfoTextPanel::SlideOut() {
    SetState(false);
}

void InfoTextPanel::SetState(bool in) {
    shown_ = in;
    if (animator && animator->HasParameter("animationState"))
        animator->SetBool("animationState", in);
    else
        gameObject().SetActive(in);  // without a slide animation the panel simply shows and hides
}

}  // namespace vexor
