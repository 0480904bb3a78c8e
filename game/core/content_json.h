#pragma once

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace vexor::content {

/// Reads `[x, y]` of two finite numbers; anything else answers false and leaves `out` unspecified.
inline bool ReadVec2(const nlohmann::json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

/// Reads the finite number under `key` of an object; a missing key, another type or a non-finite value answers false.
inline bool ReadFiniteFloat(const nlohmann::json& j, const char* key, float& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return std::isfinite(out);
}

/// Parses a JSON content document with `parse(json, T&, error)`. Text that is not JSON answers "<what>: not JSON";
/// the parser's own messages are its to prefix.
template <class T, class Parse>
std::optional<T> ParseDocument(std::string_view text, const char* what, std::string* error, Parse&& parse) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = std::string(what) + ": not JSON";
        return std::nullopt;
    }
    T value;
    if (!parse(j, value, error)) return std::nullopt;
    return value;
}

}  // namespace vexor::content
