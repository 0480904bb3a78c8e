#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace engine {

/// What an input field accepts, character by character.
enum class UIContentType {
    Standard,      ///< anything
    Integer,       ///< digits, and a '-' as the first character
    Alphanumeric,  ///< ASCII letters and digits
    Email,         ///< ASCII letters, digits, one '@', the specials !#$%&'*+-/=?^_`{|}~ and '.', never two '.' in a row
};

/// A one-line text entry.
///
/// The text always satisfies the field's rules: characters its content type refuses are dropped (wherever the
/// text comes from: the player, code, a change of content type) and it holds at most `characterLimit` characters
/// (0: no limit), counted as UTF-8 code points so a character is never cut in half. `onValueChanged` runs with the
/// new text whenever it really changes, `onEndEdit` when the player finishes editing.
class UIInputField : public UISelectable {
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Applies the field's rules to `text`, then sets it.
    void SetText(std::string_view text) { Set(Filter(text), true); }
    void SetTextWithoutNotify(std::string_view text) { Set(Filter(text), false); }

    int characterLimit() const { return characterLimit_; }
    /// A negative limit counts as 0 (none). The current text is cut to the new limit.
    void SetCharacterLimit(int limit);
    UIContentType contentType() const { return contentType_; }
    /// The current text is filtered by the new type.
    void SetContentType(UIContentType type);

    /// A player's typing: when the field takes user input, its content is replaced by `typed`, entered one
    /// character at a time under the field's rules (`onValueChanged` after clearing, when that changed the text,
    /// and after each character taken), then the edit ends (`onEndEdit`). Answers whether the input was taken.
    bool Type(std::string_view typed);
    /// The player leaves the field: runs `onEndEdit` with the text.
    void EndEdit() { onEndEdit.Invoke(text_); }

    /// Whether `character` (one UTF-8 code point) may follow `text` under `type`.
    static bool Accepts(UIContentType type, std::string_view text, std::string_view character);

private:
    std::string Filter(std::string_view text) const;
    /// Appends one code point when the rules allow it; answers whether it did.
    bool TryAppend(std::string& text, std::size_t& count, std::string_view character) const;
    void Set(std::string text, bool notify);

    std::string text_;
    int characterLimit_ = 0;
    UIContentType contentType_ = UIContentType::Standard;
};

}  // namespace engine
