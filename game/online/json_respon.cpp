/*
 * Turns the body of a server answer into a record in one pass, with loose typing. An absent `data`
 * object is an error, while absent fields inside it are not, so callers must test for empty
 * strings themselves.
 */
#include "game/online/json_respon.h"

#include "game/online/json_fields.h"

namespace vexor {

ParseResult<JsonRespon> JsonRespon::Parse(std::string_view body) {
    JsonFields fields(JsonFields::Types::Loose);
    JsonRespon respon;
    if (const auto object = fields.ParseObject(body)) {
        fields.Read(*object, "", "message", respon.message);
        if (const auto* data = fields.Object(*object, "", "data", /*required=*/true)) {
            auto& in = respon.data;
            fields.Read(*data, "data", "id", in.id);
            fields.Read(*data, "data", "app_version", in.app_version);
            fields.Read(*data, "data", "user_email", in.user_email);
            fields.Read(*data, "data", "user_name", in.user_name);
            fields.Read(*data, "data", "user_key", in.user_key);
            fields.Read(*data, "data", "access_token", in.access_token);
            fields.Read(*data, "data", "is_contestant", in.is_contestant);
        }
    }
    // One check covers the parse and the reads above; after an error the partly filled record is
    // dropped.
    if (!fields.ok()) return ParseResult<JsonRespon>::Fail("unexpected server answer: " + fields.error());
    return ParseResult<JsonRespon>::Ok(std::move(respon));
}

}  // namespace vexor
