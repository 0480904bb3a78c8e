#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexor::server {

/// The fields of a form body, by name.
using FormFields = std::map<std::string, std::string, std::less<>>;

struct FormParse {
    std::optional<FormFields> fields;
    std::string error;
};

/// Reads an `application/x-www-form-urlencoded` body: "name=value" pairs joined by '&', '+' for a space and
/// "%XX" for any byte. Empty pairs are skipped; a pair without '=' has an empty value. Refused, with a short
/// reason: a broken escape, an empty name, or a name given twice (which of the two would count is unclear).
FormParse ParseFormBody(std::string_view body);

}  // namespace vexor::server
