#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

/// Longest account id the game services accept.
inline constexpr std::size_t kMaxAccountIdLength = 64;
/// Longest saved-game slot name the game services accept.
inline constexpr std::size_t kMaxSlotNameLength = 100;

/// True when `name` is 1 to `maxLength` characters, each an ASCII letter, digit, '_' or '-'. Such a name is always
/// one plain file-name part: it can hold no separator, no "." or "..", and nothing a shell or a path would read.
bool IsPlainServiceName(std::string_view name, std::size_t maxLength);

inline bool IsValidAccountId(std::string_view id) {
    return IsPlainServiceName(id, kMaxAccountIdLength);
}
inline bool IsValidSlotName(std::string_view name) {
    return IsPlainServiceName(name, kMaxSlotNameLength);
}

}  // namespace engine
