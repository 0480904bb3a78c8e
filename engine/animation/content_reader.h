/*
 * Reads JSON members into checked values and turns the first problem into a message that carries
 * the field's path. ReadContent is the entry: it parses the text, hands the root object to a
 * reader and catches what that reader throws. Inside the reader, the typed getters look a member
 * up through Find and throw through Fail, so no error checks are needed between steps. Callers
 * build the path as they descend and run OnlyMembers on an object first, since that is where its
 * being an object is checked.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/animation/named_event.h"

/// Reading helpers of the animation content parsers (private to engine/animation sources). Each fault names the
/// field by its path, "layers[0].states[2].clip".
namespace engine::content_reader {

using Json = nlohmann::json;

// Carries a content problem from any depth of a reader up to ReadContent; having its own type
// keeps it apart from other runtime errors, which pass through uncaught.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
// At the root the path is empty and the key stands alone; otherwise Member(Item("marks", 1),
// "time") gives marks[1].time.
inline std::string Member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}
inline std::string Item(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

[[noreturn]] inline void Fail(const std::string& path, const std::string& what) {
    throw Fault(path.empty() ? what : path + ": " + what);
}

/// Refuses members the format does not have, so a misspelt key is not silently ignored.
inline void OnlyMembers(const Json& object, const std::string& path, std::initializer_list<std::string_view> known) {
    if (!object.is_object()) Fail(path, "is not an object");
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (std::string_view k : known)
            found = found || k == key;
        if (!found) Fail(Member(path, key), "unknown member");
    }
}

// The pointer refers into the object, so it is valid while that JSON value lives unchanged. Null
// means the key is absent; an explicit JSON null is found and then fails the type checks.
inline const Json* Find(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline std::string Text(const Json& object, const std::string& path, std::string_view key, bool required) {
    const Json* v = Find(object, key);
    if (!v) {
        if (required) Fail(Member(path, key), "is missing");
        return {};
    }
    if (!v->is_string()) Fail(Member(path, key), "is not a string");
    return v->get<std::string>();
}

inline std::string Name(const Json& object, const std::string& path, std::string_view key = "name") {
    std::string name = Text(object, path, key, true);
    if (name.empty()) Fail(Member(path, key), "is empty");
    return name;
}

/// A finite number (JSON has no infinities, but a number too large for a float overflows to one).
inline double Number(const Json& object, const std::string& path, std::string_view key, double fallback,
                     bool required = false) {
    const Json* v = Find(object, key);
    if (!v) {
        if (required) Fail(Member(path, key), "is missing");
        return fallback;
    }
    if (!v->is_number()) Fail(Member(path, key), "is not a number");
    const double d = v->get<double>();
    // The limit sits a little under the largest float (about 3.4e38), so callers can narrow the
    // result without overflow: 1e39 is a finite double but is refused here.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(Member(path, key), "is not a finite number");
    return d;
}

inline bool Flag(const Json& object, const std::string& path, std::string_view key, bool fallback) {
    const Json* v = Find(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(Member(path, key), "is not true or false");
    return v->get<bool>();
}

inline const Json& Array(const Json& object, const std::string& path, std::string_view key, bool required) {
    // A static empty array gives the missing case something to return by reference, so callers can
    // loop over the result without a null check.
    static const Json kEmpty = Json::array();
    const Json* v = Find(object, key);
    if (!v) {
        if (required) Fail(Member(path, key), "is missing");
        return kEmpty;
    }
    if (!v->is_array()) Fail(Member(path, key), "is not an array");
    return *v;
}

inline Json Parse(std::string_view text) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which then
    // becomes a Fault.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) Fail("", "is not valid JSON");
    if (!root.is_object()) Fail("", "is not a JSON object");
    return root;
}

/// The one optional argument of a content event, under "int", "float" or "string".
inline void ReadArgument(const Json& object, const std::string& path, EventArguments& event) {
    int arguments = 0;
    if (const Json* v = Find(object, "int")) {
        // A number written as 3.0 counts as floating point and is refused, whereas "float" below
        // accepts 3 as well.
        if (!v->is_number_integer()) Fail(Member(path, "int"), "is not a whole number");
        const auto n = v->get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) Fail(Member(path, "int"), "is out of range");
        event.argument = EventArgument::Int;
        event.intParameter = static_cast<int>(n);
        ++arguments;
    }
    if (Find(object, "float")) {
        event.argument = EventArgument::Float;
        event.floatParameter = static_cast<float>(Number(object, path, "float", 0));
        ++arguments;
    }
    if (Find(object, "string")) {
        event.argument = EventArgument::String;
        event.stringParameter = Text(object, path, "string", true);
        ++arguments;
    }
    // Counting lets content with both "int" and "string" be refused instead of the later one
    // silently winning.
    if (arguments > 1) Fail(path, "has more than one argument (int, float, string)");
}

/// Runs a reader of one kind of content, turning its faults into `error`.
template <class T, class Read>
std::optional<T> ReadContent(std::string_view json, std::string* error, Read read) {
    try {
        // The parsed root is a temporary that lives until the reader returns, so the result must
        // own its data and keep no reference into the JSON.
        return read(Parse(json));
    } catch (const Fault& fault) {
        if (error) *error = fault.what();
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

/// Names that must be unique within one list.
class UniqueNames {
public:
    explicit UniqueNames(std::string what) : what_(std::move(what)) {}
    void Add(const std::string& name, const std::string& path) {
        if (!names_.insert(name).second) Fail(path, "a second " + what_ + " named " + Quote(name));
    }

private:
    std::string what_;
    std::set<std::string, std::less<>> names_;
};

}  // namespace engine::content_reader
