/*
 * Turns the JSON text of a glider course into a checked GliderCourse, or into nothing plus an
 * error text. FromJson hands the text to content::ParseDocument together with Parse, which fills
 * the course field by field and stops at the first rule broken. Limits are read before the values
 * tested against them: floor and ceiling before the start, the stretch length before obstacles and
 * items.
 */
#include "game/glider/glider_course.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/core/content_json.h"

namespace vexor {

namespace {

using content::ReadFiniteFloat;
using content::ReadVec2;
using nlohmann::json;

// Returning false lets a check report and leave in one statement; a null `error` drops the text.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "glider course: " + why;
    return false;
}

bool Parse(const json& j, GliderCourse& course, std::string* error) {
    if (!j.is_object()) return Fail(error, "not an object");
    // The negated comparison also refuses NaN, which `<= 0` would let through.
    if (!ReadFiniteFloat(j, "scrollSpeed", course.scrollSpeed) || !(course.scrollSpeed > 0))
        return Fail(error, "\"scrollSpeed\" must be a positive number");
    if (!ReadFiniteFloat(j, "stretchLength", course.stretchLength) || !(course.stretchLength > 0))
        return Fail(error, "\"stretchLength\" must be a positive number");
    if (!ReadFiniteFloat(j, "floor", course.floor) || !ReadFiniteFloat(j, "ceiling", course.ceiling) ||
        !(course.floor < course.ceiling))
        return Fail(error, "\"floor\" and \"ceiling\" must be numbers, the floor below");
    if (!j.contains("start") || !ReadVec2(j["start"], course.start) || !(course.start.y > course.floor) ||
        !(course.start.y < course.ceiling))
        return Fail(error, "\"start\" must be a point between the floor and the ceiling");
    if (!j.contains("stretches") || !j["stretches"].is_array() || j["stretches"].size() != 2)
        return Fail(error, "\"stretches\" must hold two stretches");
    for (const json& s : j["stretches"]) {
        GliderCourse::Stretch stretch;
        // A stretch without "obstacles" gets an empty list and passes; the same goes for "items"
        // below.
        for (const json& o : s.value("obstacles", json::array())) {
            GliderCourse::Box box;
            if (!o.is_object() || !o.contains("at") || !ReadVec2(o["at"], box.centre) || !o.contains("size") ||
                !ReadVec2(o["size"], box.size) || !(box.size.x > 0) || !(box.size.y > 0))
                return Fail(error, "an obstacle needs \"at\" and a positive \"size\"");
            // The range includes both ends: with a length of 32, centres at 0 and 32 pass and 32.5
            // is refused.
            if (box.centre.x < 0 || box.centre.x > course.stretchLength)
                return Fail(error, "an obstacle lies outside its stretch");
            stretch.obstacles.push_back(box);
        }
        for (const json& i : s.value("items", json::array())) {
            GliderCourse::Item item;
            // An id of 3.0 is refused: the JSON library stores it as a float, not an integer.
            if (!i.is_object() || !i.contains("at") || !ReadVec2(i["at"], item.position) || !i.contains("id") ||
                !i["id"].is_number_integer())
                return Fail(error, "an item needs \"at\" and an integer \"id\"");
            if (item.position.x < 0 || item.position.x > course.stretchLength)
                return Fail(error, "an item lies outside its stretch");
            item.id = i["id"].get<int>();
            stretch.items.push_back(item);
        }
        course.stretches.push_back(std::move(stretch));
    }
    return true;
}

}  // namespace

std::optional<GliderCourse> GliderCourse::FromJson(std::string_view text, std::string* error) {
    return content::ParseDocument<GliderCourse>(text, "glider course", error, Parse);
}

}  // namespace vexor
