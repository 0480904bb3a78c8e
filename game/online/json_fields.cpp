/*
 * Copies typed members of a parsed JSON object into variables that already hold their defaults.
 * The typed reads go through Member, which answers null both for an absent or null member and once
 * an error is kept, so a caller can issue a long run of reads and test ok() at the end. A target
 * is written after its checks have passed, so a rejected member leaves the earlier value in place.
 * The kept error text is the state that the calls share.
 */
#include "game/online/json_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vexor {

namespace {

/// The whole of `text` as a `T` in plain decimal (an optional '-', no blanks, no '+'); nothing for any other text
/// or a value out of range.
template <class T>
std::optional<T> DecimalText(std::string_view text) {
    T value{};
    const char* last = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so comparing `end` with `last` is
    // what rejects "12a" or "12 ". Overflow comes back through `error`.
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || end != last || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<nlohmann::json> JsonFields::ParseObject(std::string_view text) {
    // With exceptions off, a syntax error, or text left over after the first value, gives a
    // discarded value instead of a throw.
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        Fail("the answer is not valid JSON");
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        Fail("the answer is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

std::string JsonFields::Path(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

void JsonFields::Fail(std::string error) {
    // ok() tests this same string for emptiness, so an error passed in must have some text to
    // count as one.
    if (error_.empty()) error_ = std::move(error);
}

const nlohmann::json* JsonFields::Member(const nlohmann::json& object, const char* key) {
    if (!ok()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into `object`, so the result is usable only while that object lives and is not
    // changed.
    return &*it;
}

void JsonFields::Read(const nlohmann::json& object, std::string_view path, const char* key, std::string& out) {
    const auto* member = Member(object, key);
    if (!member) return;
    if (!member->is_string()) return Fail(Path(path, key) + " is not a string");
    out = member->get<std::string>();
}

void JsonFields::Read(const nlohmann::json& object, std::string_view path, const char* key, std::int64_t& out) {
    const auto* member = Member(object, key);
    if (!member) return;
    if (loose() && member->is_string()) {
        const auto value = DecimalText<std::int64_t>(member->get_ref<const std::string&>());
        if (!value) return Fail(Path(path, key) + " is not an integer (nor a text of one)");
        out = *value;
    } else if (member->is_number_unsigned()) {
        // The unsigned case is tested first because the library also reports unsigned numbers as
        // integers. 9223372036854775808 is one above the signed maximum: it arrives here and is
        // refused instead of turning negative in the cast.
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Fail(Path(path, key) + " is out of range");
        out = static_cast<std::int64_t>(value);
    } else if (member->is_number_integer()) {
        out = member->get<std::int64_t>();
    } else {
        Fail(Path(path, key) + " is not an integer");
    }
}

void JsonFields::Read(const nlohmann::json& object, std::string_view path, const char* key, int& out) {
    // Starting from the current `out` lets a missing member come back as the default and pass the
    // range check. 3000000000 fits the 64-bit read but fails the check below.
    std::int64_t value = out;
    Read(object, path, key, value);
    if (!ok()) return;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return Fail(Path(path, key) + " is out of range");
    out = static_cast<int>(value);
}

void JsonFields::Read(const nlohmann::json& object, std::string_view path, const char* key, double& out) {
    const auto* member = Member(object, key);
    if (!member) return;
    if (loose() && member->is_string()) {
        const auto value = DecimalText<double>(member->get_ref<const std::string&>());
        // from_chars also accepts "inf" and "nan" as doubles, so a text that converts must still
        // be finite.
        if (!value || !std::isfinite(*value)) return Fail(Path(path, key) + " is not a number (nor a text of one)");
        out = *value;
        return;
    }
    if (!member->is_number() || !std::isfinite(member->get<double>()))
        return Fail(Path(path, key) + " is not a number");
    out = member->get<double>();
}

void JsonFields::Read(const nlohmann::json& object, std::string_view path, const char* key, bool& out) {
    const auto* member = Member(object, key);
    if (!member) return;
    if (member->is_boolean()) {
        out = member->get<bool>();
        return;
    }
    if (loose()) {
        // A 2, like any other integer, falls through to the error below.
        if (member->is_number_integer() && (member->get<std::int64_t>() == 0 || member->get<std::int64_t>() == 1)) {
            out = member->get<std::int64_t>() == 1;
            return;
        }
        if (member->is_string()) {
            const auto& text = member->get_ref<const std::string&>();
            // The comparison is exact: "True" or " 1" is an error.
            if (text == "true" || text == "1" || text == "false" || text == "0") {
                out = text == "true" || text == "1";
                return;
            }
        }
        return Fail(Path(path, key) + " is not true or false (nor 1/0, \"true\"/\"false\")");
    }
    Fail(Path(path, key) + " is not true or false");
}

const nlohmann::json* JsonFields::Object(const nlohmann::json& object, std::string_view path, const char* key,
                                         bool required) {
    const auto* member = Member(object, key);
    // Member answers null after an earlier error too; leaving here keeps that case apart from a
    // member that is really missing.
    if (!ok()) return nullptr;
    if (!member) {
        if (required) Fail(Path(path, key) + " is missing");
        return nullptr;
    }
    if (!member->is_object()) {
        Fail(Path(path, key) + " is not an object");
        return nullptr;
    }
    return member;
}

const nlohmann::json* JsonFields::Array(const nlohmann::json& object, std::string_view path, const char* key) {
    const auto* member = Member(object, key);
    // A missing array is no error, so the caller gets null and simply has no elements to read.
    if (!member) return nullptr;
    if (!member->is_array()) {
        Fail(Path(path, key) + " is not an array");
        return nullptr;
    }
    return member;
}

}  // namespace vexor
