/*
 * Turns a tap on a label into an opened page: the hit test yields a link index, whose id goes
 * through OpenWebAddress.
 */
#include "game/menu/text_link_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/menu/web_address.h"

namespace vexor {

void TextLinkBehaviour::Awake() {
    if (!text) text = gameObject().GetComponent<engine::UIText>();
    if (!rect) rect = gameObject().GetComponent<engine::UIRect>();
}

bool TextLinkBehaviour::OpenLinkAt(engine::Vec2 screenPoint) {
    if (!text || !rect) return false;
    const int index = engine::FindIntersectingLink(*text, *rect, screenPoint, layout);
    if (index < 0) return false;
    // The index is a position in this list, so the text must not change between the hit test and
    // this parse.
    const auto links = engine::ParseTextLinks(text->text());
    return OpenWebAddress(runtime(), links[static_cast<std::size_t>(index)].id);
}

}  // namespace vexor
