#pragma once

#include <string>
#include <string_view>

#include "game/online/parse_result.h"

namespace vexor {

/// The answer of the competition entry (10001) and of the login (10002).
struct JsonRespon {
    /// The player's record on the server.
    struct DataIn {
        int id = 0;
        int app_version = 0;
        std::string user_email;
        std::string user_name;
        std::string user_key;      ///< Login key for registering Kivets; a credential, never logged.
        std::string access_token;  ///< Token for sending scores; a credential, never logged.
        bool is_contestant = false;
    };

    std::string message;
    DataIn data;

    /// Reads the answer's body: a JSON object with an object `data`. Missing or null fields keep their defaults;
    /// numbers and flags may come in their usual equivalents ("12" for 12, 1/0 or "true"/"false" for a flag;
    /// `JsonFields::Types::Loose`); anything else (not JSON, another shape, a field of another type or out of range)
    /// fails with a reason naming the field.
    static ParseResult<JsonRespon> Parse(std::string_view body);
};

}  // namespace vexor
