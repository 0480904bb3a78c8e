/*
 * Turns object paths into player-like actions on controls and into readable text. An action first
 * goes through Usable, which either hands back a control that takes input now or fills in a
 * reason; Fail wraps that reason in the result, so a refused action leaves the control untouched.
 * Text and PlainText skip that check and read hidden or blocked elements too, while VisibleTexts
 * walks whole scene trees through Collect and leaves out inactive and disabled parts. No lookup is
 * kept between calls, so a path is resolved anew each time.
 */
#include "engine/ui/ui_query.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"

namespace engine {
namespace {

UIActionResult Fail(std::string reason) {
    return {false, std::move(reason)};
}

/// Finds the control and explains why it cannot take the player's input; null control with a reason when it
/// cannot.
template <class T>
T* Usable(const Runtime& runtime, std::string_view path, const char* what, std::string& reason) {
    GameObject* object = runtime.Find(path);
    // A destroyed object that the lookup still returns counts as missing, the same rule as in
    // Find.
    if (!object || object->IsDestroyed()) {
        reason = "no object at " + std::string(path);
        return nullptr;
    }
    T* control = object->GetComponent<T>();
    if (!control) {
        reason = std::string(path) + " has no " + what;
        return nullptr;
    }
    // Blocker reports only the first obstacle, so a control that is both hidden and disabled is
    // described as hidden.
    const UIBlock block = control->Blocker();
    if (block == UIBlock::None) return control;
    reason = std::string(path) + " is " + ToString(block);
    // The obstacle may sit higher in the tree here, so the group's own path is added, as in
    // "Canvas/Panel/OK is blocked by a canvas group at Canvas/Panel".
    if (block == UIBlock::GroupBlocked)
        if (const CanvasGroup* group = control->BlockingGroup()) reason += " at " + group->gameObject().Path();
    return nullptr;
}

// Adds an object's own lines before going into its children, which gives the depth-first order.
// Stopping at an inactive object drops its whole branch.
void Collect(const GameObject& object, std::vector<UITextLine>& out) {
    if (object.IsDestroyed() || !object.activeInHierarchy()) return;
    // Emptiness is tested after stripping, so a label holding just "<b></b>" gives no line.
    for (const auto* text : object.GetComponents<UIText>())
        if (text->enabled())
            if (std::string plain = text->PlainText(); !plain.empty()) out.push_back({object.Path(), std::move(plain)});
    // Field text is copied as it stands, so tags typed into a field stay in the line.
    for (const auto* field : object.GetComponents<UIInputField>())
        if (field->enabled() && !field->text().empty()) out.push_back({object.Path(), field->text()});
    for (const GameObject* child : object.children())
        Collect(*child, out);
}

}  // namespace

bool UIQuery::IsShown(const Runtime& runtime, std::string_view path) {
    const GameObject* object = runtime.Find(path);
    return object && !object->IsDestroyed() && object->activeInHierarchy();
}

bool UIQuery::IsPressable(const Runtime& runtime, std::string_view path, std::string* reason) {
    std::string why;
    // The toggle is judged only when there is a toggle and no button. With neither, the button
    // branch runs and the reason says there is no button. Press makes the same choice, and the two
    // must stay in step.
    const bool pressable = Find<UIButton>(runtime, path) || !Find<UIToggle>(runtime, path)
                               ? Usable<UIButton>(runtime, path, "button", why) != nullptr
                               : Usable<UIToggle>(runtime, path, "toggle", why) != nullptr;
    // On success the string is still empty, so an old reason in the caller's variable is cleared.
    if (reason) *reason = std::move(why);
    return pressable;
}

UIActionResult UIQuery::Press(const Runtime& runtime, std::string_view path) {
    std::string reason;
    // A button wins even when it is blocked: a usable toggle beside a disabled button is not
    // pressed.
    if (Find<UIButton>(runtime, path) || !Find<UIToggle>(runtime, path)) {
        UIButton* button = Usable<UIButton>(runtime, path, "button", reason);
        if (!button) return Fail(std::move(reason));
        button->Press();
        return {true, {}};
    }
    UIToggle* toggle = Usable<UIToggle>(runtime, path, "toggle", reason);
    if (!toggle) return Fail(std::move(reason));
    toggle->Press();
    return {true, {}};
}

UIActionResult UIQuery::Type(const Runtime& runtime, std::string_view path, std::string_view text) {
    std::string reason;
    UIInputField* field = Usable<UIInputField>(runtime, path, "input field", reason);
    if (!field) return Fail(std::move(reason));
    // Done means that the field was usable, not that it took each character; its rules may still
    // drop some.
    field->Type(text);
    return {true, {}};
}

UIActionResult UIQuery::Drag(const Runtime& runtime, std::string_view path, float value) {
    std::string reason;
    UISlider* slider = Usable<UISlider>(runtime, path, "slider", reason);
    if (!slider) return Fail(std::move(reason));
    // A value outside the range still counts as done: 5 on a 0..1 slider sets 1.
    slider->Drag(value);
    return {true, {}};
}

std::optional<std::string> UIQuery::Text(const Runtime& runtime, std::string_view path) {
    // A label wins over a field even when its text is empty.
    if (const auto* text = Find<UIText>(runtime, path)) return text->text();
    if (const auto* field = Find<UIInputField>(runtime, path)) return field->text();
    return std::nullopt;
}

std::optional<std::string> UIQuery::PlainText(const Runtime& runtime, std::string_view path) {
    if (const auto* text = Find<UIText>(runtime, path)) return text->PlainText();
    if (const auto* field = Find<UIInputField>(runtime, path)) return field->text();
    return std::nullopt;
}

std::vector<UITextLine> UIQuery::VisibleTexts(const Runtime& runtime) {
    std::vector<UITextLine> out;
    for (const GameObject* root : runtime.Roots(runtime.activeSceneHandle()))
        Collect(*root, out);
    for (const GameObject* root : runtime.Roots(kPersistentScene))
        Collect(*root, out);
    return out;
}

}  // namespace engine
