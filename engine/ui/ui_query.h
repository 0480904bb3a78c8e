#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

/// What became of a player action asked for by path; `reason` says why nothing happened.
struct UIActionResult {
    bool done = false;
    std::string reason;  ///< empty when done, e.g. "Canvas/Panel/OK is not interactable"
    explicit operator bool() const { return done; }
};

/// One line of a transcript: a visible text and where it is.
struct UITextLine {
    std::string path;
    std::string text;  ///< plain text, without rich-text tags
    bool operator==(const UITextLine&) const = default;
};

/// Reads and drives the UI by object path ("Canvas/Panel/OK", as `Runtime::Find` resolves it), the way a player
/// sees it: for tests, the journey runner and transcripts. An object is shown when it exists, is not destroyed and
/// is active in the hierarchy.
class UIQuery {
public:
    /// The first component of type T on the object at `path`, or null (no object, destroyed, no such component).
    template <class T>
    static T* Find(const Runtime& runtime, std::string_view path) {
        GameObject* object = runtime.Find(path);
        return object && !object->IsDestroyed() ? object->GetComponent<T>() : nullptr;
    }

    static bool IsShown(const Runtime& runtime, std::string_view path);

    /// True when `Press` on `path` would reach its button or toggle now (shown, enabled, interactable, unblocked).
    /// Without, `reason` (when given) says why.
    static bool IsPressable(const Runtime& runtime, std::string_view path, std::string* reason = nullptr);
    /// A player's press on the button (or, without a button, the toggle) at `path`.
    static UIActionResult Press(const Runtime& runtime, std::string_view path);
    /// A player's typing into the input field at `path` (see `UIInputField::Type`).
    static UIActionResult Type(const Runtime& runtime, std::string_view path, std::string_view text);
    /// A player's drag of the slider at `path` to `value`.
    static UIActionResult Drag(const Runtime& runtime, std::string_view path, float value);

    /// The raw text (tags included) of the label, or else the input field, at `path`; nothing when neither exists.
    /// Hidden labels are read too.
    static std::optional<std::string> Text(const Runtime& runtime, std::string_view path);
    /// The same without rich-text tags.
    static std::optional<std::string> PlainText(const Runtime& runtime, std::string_view path);

    /// Every shown, enabled label and input field with a non-empty plain text, the active scene's objects first,
    /// then the persistent ones, each tree depth first in child order.
    static std::vector<UITextLine> VisibleTexts(const Runtime& runtime);
};

}  // namespace engine
