#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One field of a form, sent in the order the fields are listed.
struct FormField {
    std::string name;
    std::string value;
    bool operator==(const FormField&) const = default;
};

using FormFields = std::vector<FormField>;

/// Encodes the fields as an `application/x-www-form-urlencoded` body: "name=value" pairs joined with "&", in the
/// given order. In names and values, the unreserved characters (letters A-Z and a-z, digits, "-", ".", "_", "~")
/// stay as they are, a space becomes "+", and every other byte is written "%XX" (upper-case hex), so text is
/// encoded from its UTF-8 bytes. Every byte sequence is accepted; nothing is normalised.
std::string EncodeForm(const FormFields& fields);

}  // namespace engine
