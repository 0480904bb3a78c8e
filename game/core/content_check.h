#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vexor::content {

/// Sets `*error` when the caller asked for it and answers false, so a validator can `return Fail(error, "...")`.
inline bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

/// Parses a table built into the binary with `T::FromJson(text, &error)`. The tests load the same files, so a fault
/// here is a build defect, not an input error.
template <class T>
T ParseBuiltin(const char* text, const char* what) {
    std::string error;
    auto parsed = T::FromJson(text, &error);
    if (!parsed) throw std::logic_error(std::string("the built-in ") + what + " is invalid: " + error);
    return std::move(*parsed);
}

}  // namespace vexor::content
