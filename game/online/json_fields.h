#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vexor {

/// Reads the members of outside JSON objects into records by field name.
///
/// A member that is missing or null keeps the record's default; a member of the wrong type, or a number outside
/// the field's range, is an error. The first error is kept, naming the member by its path ("data.leaderboard[2].
/// ranks"), and later reads do nothing; the values read never appear in it, since they may be credentials.
///
/// `Types::Loose` (server answers, whose writers are not all as strict as ours) also takes the usual equivalents:
/// an integer or number given as a numeric string ("12", "-3", "2.5"; decimal, no blanks), and true/false given as
/// 1/0 or as the strings "true"/"false"/"1"/"0". Anything else of the wrong type is still an error. String fields
/// take strings only in both modes.
class JsonFields {
public:
    enum class Types { Strict, Loose };

    explicit JsonFields(Types types = Types::Strict) : types_(types) {}

    /// Parses `text`, which must hold one JSON object; nothing (and an error) otherwise.
    std::optional<nlohmann::json> ParseObject(std::string_view text);

    void Read(const nlohmann::json& object, std::string_view path, const char* key, std::string& out);
    void Read(const nlohmann::json& object, std::string_view path, const char* key, int& out);
    void Read(const nlohmann::json& object, std::string_view path, const char* key, std::int64_t& out);
    void Read(const nlohmann::json& object, std::string_view path, const char* key, double& out);
    void Read(const nlohmann::json& object, std::string_view path, const char* key, bool& out);
    /// The member when it is an object; null when it is missing or null (an error when `required`) or not an object.
    const nlohmann::json* Object(const nlohmann::json& object, std::string_view path, const char* key, bool required);
    /// The member when it is an array; null when it is missing or null, or (an error) of another type.
    const nlohmann::json* Array(const nlohmann::json& object, std::string_view path, const char* key);

    /// "path.key", or "key" at the top.
    static std::string Path(std::string_view path, std::string_view key);

    void Fail(std::string error);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    const nlohmann::json* Member(const nlohmann::json& object, const char* key);
    bool loose() const { return types_ == Types::Loose; }
    Types types_;
    std::string error_;
};

}  // namespace vexor
