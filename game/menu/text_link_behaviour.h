#pragma once

#include "engine/core/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/ui/text_links.h"

namespace engine {
class UIRect;
class UIText;
}  // namespace engine

namespace vexor {

/// Links in a label: a tap finds the link under the pointer (`<link="https://...">words</link>` in the text) and
/// opens its id in the system browser, only when it is an http or https address (others are logged and left).
class TextLinkBehaviour : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::UIText* text = nullptr;  ///< Its own object's label when null.
    engine::UIRect* rect = nullptr;  ///< Its own object's rect when null.
    engine::TextGridLayout layout;

    void OnPointerClick(const engine::PointerEventData& e) override { OpenLinkAt(e.position); }
    /// Answers whether an address was opened.
    bool OpenLinkAt(engine::Vec2 screenPoint);

protected:
    void Awake() override;
};

}  // namespace vexor
