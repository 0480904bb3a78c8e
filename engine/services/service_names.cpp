/*
 * Compares each character with fixed ASCII ranges, so the locale has no effect and '.', '/' or a
 * non-ASCII byte fails.
 */
#include "engine/services/service_names.h"

namespace engine {

bool IsPlainServiceName(std::string_view name, std::size_t maxLength) {
    if (name.empty() || name.size() > maxLength) return false;
    for (const char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

}  // namespace engine
