#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vexor {

/// A value read from outside input, or why it could not be read.
template <class T>
class ParseResult {
public:
    static ParseResult Ok(T value) {
        ParseResult result;
        result.value_ = std::move(value);
        return result;
    }
    static ParseResult Fail(std::string error) {
        ParseResult result;
        result.error_ = std::move(error);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    /// Only when `ok()`.
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    /// Empty when `ok()`.
    const std::string& error() const { return error_; }

private:
    ParseResult() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace vexor
