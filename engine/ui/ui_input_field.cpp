/*
 * Holds a text field's value to its content type and character limit. Typed text and changed
 * settings both rebuild the value one code point at a time through the same check, where each
 * character is judged against the text accepted before it. Changes then pass through one setter,
 * which raises the change event only when the text really differs.
 */
#include "engine/ui/ui_input_field.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Calls `f` with each code point of `text` (a lead byte and its continuation bytes).
template <class F>
void ForEachCodePoint(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i + 1;
        while (end < text.size() && IsContinuation(text[end]))
            ++end;
        f(text.substr(i, end - i));
        i = end;
    }
}

}  // namespace

// `text` is what has been accepted so far, so the order matters: as Integer, "1-2" becomes "12"
// but "-5" stays whole; as Email, "a@b@c" becomes "a@bc".
bool UIInputField::Accepts(UIContentType type, std::string_view text, std::string_view character) {
    if (character.empty()) return false;
    if (type == UIContentType::Standard) return true;
    if (character.size() != 1) return false;  // the other types are ASCII only
    const char c = character.front();
    switch (type) {
        case UIContentType::Standard:
            return true;
        case UIContentType::Integer:
            return IsDigit(c) || (c == '-' && text.empty());
        case UIContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case UIContentType::Email: {
            static constexpr std::string_view kSpecials = "!#$%&'*+-/=?^_`{|}~";
            if (IsDigit(c) || IsAsciiLetter(c) || kSpecials.find(c) != std::string_view::npos) return true;
            if (c == '@') return text.find('@') == std::string_view::npos;
            if (c == '.') return text.empty() || text.back() != '.';
            return false;
        }
    }
    return false;
}

bool UIInputField::TryAppend(std::string& text, std::size_t& count, std::string_view character) const {
    // A limit of 0 means no limit. `count` is in code points, so a multi-byte character uses up
    // one place.
    if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) return false;
    if (!Accepts(contentType_, text, character)) return false;
    text.append(character);
    ++count;
    return true;
}

std::string UIInputField::Filter(std::string_view text) const {
    std::string out;
    std::size_t count = 0;
    ForEachCodePoint(text, [&](std::string_view character) { TryAppend(out, count, character); });
    return out;
}

void UIInputField::Set(std::string text, bool notify) {
    if (text == text_) return;
    text_ = std::move(text);
    if (notify) onValueChanged.Invoke(text_);
}

void UIInputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    // Existing text is filtered again: a limit of 3 cuts "12345" to "123" and notifies listeners.
    Set(Filter(text_), true);
}

void UIInputField::SetContentType(UIContentType type) {
    contentType_ = type;
    Set(Filter(text_), true);
}

bool UIInputField::Type(std::string_view typed) {
    if (!IsInteractable()) return false;
    // Typing replaces the old value. Listeners see it cleared, then each accepted prefix: "1a2" in
    // an Integer field gives "1", then "12".
    Set(std::string(), true);
    std::string text;
    std::size_t count = 0;
    ForEachCodePoint(typed, [&](std::string_view character) {
        if (TryAppend(text, count, character)) Set(text, true);
    });
    // Editing ends even when no character was accepted.
    EndEdit();
    return true;
}

}  // namespace engine
