#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

/// Reading helpers for component factories: each reads one member of a component entry, answers its value (or the
/// fallback when the member is absent) and, on a bad value, answers nothing with `error` naming the member.
namespace engine::entry_reader {

using Json = nlohmann::json;

/// False (with `error`) when the entry has a member other than "type" and `known`, so a misspelt key is refused.
inline bool OnlyMembers(const Json& entry, std::initializer_list<std::string_view> known, std::string& error) {
    for (const auto& [key, value] : entry.items()) {
        bool found = key == "type";
        for (std::string_view k : known) found = found || k == key;
        if (!found) {
            error = "unknown member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

/// The index of the member's value among `names`; `fallback` when absent, -1 (with `error`) when unknown.
inline int Choice(const Json& entry, const char* key, std::initializer_list<const char*> names, int fallback,
                  std::string& error) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_string()) {
        int i = 0;
        for (const char* name : names) {
            if (it->get<std::string>() == name) return i;
            ++i;
        }
    }
    error = std::string("\"") + key + "\" is not one of:";
    for (const char* name : names) error += std::string(" ") + name;
    return -1;
}

/// A finite number, at least `minimum`.
inline std::optional<float> Number(const Json& entry, const char* key, float fallback, std::string& error,
                                   float minimum = -3.0e38f) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_number()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && d >= minimum && d <= 3.0e38) return static_cast<float>(d);
    }
    error = std::string("\"") + key + "\" is not a finite number" +
            (minimum > -3.0e38f ? " of at least " + std::to_string(minimum) : std::string());
    return std::nullopt;
}

inline std::optional<bool> Flag(const Json& entry, const char* key, bool fallback, std::string& error) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    error = std::string("\"") + key + "\" is not true or false";
    return std::nullopt;
}

inline std::optional<std::string> Text(const Json& entry, const char* key, std::string fallback, std::string& error) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    error = std::string("\"") + key + "\" is not a text";
    return std::nullopt;
}

/// An array of three finite numbers.
inline std::optional<Vec3> Vector(const Json& entry, const char* key, Vec3 fallback, std::string& error) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (it->is_array() && it->size() == 3) {
        float v[3];
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const Json& n = (*it)[static_cast<std::size_t>(i)];
            ok = ok && n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) <= 3.0e38;
            if (ok) v[i] = n.get<float>();
        }
        if (ok) return Vec3{v[0], v[1], v[2]};
    }
    error = std::string("\"") + key + "\" is not an array of 3 finite numbers";
    return std::nullopt;
}

}  // namespace engine::entry_reader
