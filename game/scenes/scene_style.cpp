/*
 * Gives scene objects their layout and colours through a few small helpers that the larger ones
 * combine. Each helper looks up the component it needs; rects and images are added when missing,
 * but a text is never created. A null object is ignored, which lets callers pass the result of
 * FindChild straight in. InformationWindow and Curtain expect their object tree to be built
 * already and style the named children they find.
 */
#include "game/scenes/scene_style.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace vexor::style {

namespace {

// Needs a non-null object; the callers test for that first.
engine::UIRect* RectOf(engine::GameObject* object) {
    auto* rect = object->GetComponent<engine::UIRect>();
    return rect ? rect : object->AddComponent<engine::UIRect>();
}

}  // namespace

void FitScreen(engine::GameObject* root) {
    if (!root) return;
    engine::UIRect* rect = RectOf(root);
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta(kScreen);
}

void Fill(engine::GameObject* object) {
    if (!object) return;
    engine::UIRect* rect = RectOf(object);
    // With the anchors on opposite corners the size delta is added to the parent's size, so zero
    // means exactly as large as the parent and follows its changes.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 0});
}

void Place(engine::GameObject* object, engine::Vec2 position, engine::Vec2 size) {
    if (!object) return;
    engine::UIRect* rect = RectOf(object);
    // Both anchors in one point make the size delta the plain size, independent of the parent's.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
}

void Paint(engine::GameObject* object, engine::Color color) {
    if (!object) return;
    auto* image = object->GetComponent<engine::UIImage>();
    if (!image) image = object->AddComponent<engine::UIImage>();
    image->SetColor(color);
}

void Type(engine::GameObject* object, float size, engine::Color color, engine::TextAlignment alignment) {
    if (!object) return;
    auto* text = object->GetComponent<engine::UIText>();
    if (!text) return;
    // Only a missing rect is filled, so a label that was placed beforehand keeps its place.
    if (!object->GetComponent<engine::UIRect>()) Fill(object);
    text->SetFontSize(size);
    text->SetColor(color);
    text->SetAlignment(alignment);
}

void Button(engine::GameObject* button, engine::Color face, float fontSize, engine::Color text) {
    if (!button) return;
    Paint(button, face);
    if (engine::GameObject* label = button->FindChild("Label")) {
        // Replaces whatever rect the label had, so the text is centred on the whole face.
        Fill(label);
        Type(label, fontSize, text);
    }
}

engine::GameObject* Backdrop(engine::Runtime& runtime, engine::GameObject* parent, engine::Color color) {
    engine::GameObject* backdrop = runtime.CreateGameObject("Backdrop", parent);
    Fill(backdrop);
    Paint(backdrop, color);
    return backdrop;
}

void InformationWindow(engine::GameObject* root) {
    if (!root) return;
    // A root with a parent ends up filling it, since Fill overrides what FitScreen set; a root
    // without one takes the fixed screen size.
    if (!root->GetComponent<engine::UIRect>() || !root->parent()) FitScreen(root);
    if (root->parent()) Fill(root);
    if (engine::GameObject* curtain = root->FindChild("Curtain")) {
        Fill(curtain);
        Paint(curtain, kShade);
    }
    engine::GameObject* window = root->FindChild("Window");
    if (!window) return;
    // The card holds the longest messages (the camera scenes' safety notes in two languages) at a readable size:
    // a text too long for its area shrinks to fit, a short one keeps its size.
    Place(window, {0, 0}, {900, 560});
    Paint(window, kPanel);
    if (engine::GameObject* text = window->FindChild("Text")) {
        // Spans -135 to 225 in height, which leaves 20 above the button row's upper edge at -155.
        Place(text, {0, 45}, {820, 360});
        Type(text, 28, kInk);
        // Best fit works between the 28 set by Type and this minimum of 16.
        if (auto* label = text->GetComponent<engine::UIText>()) {
            label->SetBestFit(true);
            label->SetMinFontSize(16);
        }
    }
    Place(window->FindChild("Picture"), {-300, 60}, {120, 120});
    if (engine::GameObject* buttons = window->FindChild("Buttons")) {
        Place(buttons, {0, -200}, {680, 90});
        // A covers 30 to 270 and B -270 to -30, so A is the right-hand button with a gap of 60
        // between them.
        Place(buttons->FindChild("A"), {150, 0}, {240, 80});
        Button(buttons->FindChild("A"), kLeaf, 28, engine::Color::White());
        Place(buttons->FindChild("B"), {-150, 0}, {240, 80});
        Button(buttons->FindChild("B"), kBerry, 28, engine::Color::White());
    }
    if (engine::GameObject* close = window->FindChild("Close")) {
        // Keeps the 64-unit square 8 inside the card's upper right corner: 450 - 410 - 32 and 280
        // - 240 - 32.
        Place(close, {410, 240}, {64, 64});
        Paint(close, kBerry);
    }
}

void Curtain(engine::GameObject* curtain) {
    if (!curtain) return;
    if (curtain->parent()) {
        Fill(curtain);
    } else {
        FitScreen(curtain);
    }
    engine::GameObject* panel = curtain->FindChild("Panel");
    if (!panel) return;
    Fill(panel);
    Paint(panel, kNight);
    // Only children with a text are touched; they all get the same centred area, and other
    // children keep their own layout.
    for (engine::GameObject* child : panel->children()) {
        if (!child->GetComponent<engine::UIText>()) continue;
        Place(child, {0, 0}, {1000, 200});
        Type(child, 34, engine::Color::White());
    }
}

}  // namespace vexor::style
