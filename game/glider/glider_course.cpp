#include "game/glider/glider_course.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace vexor {

namespace {

using nlohmann::json;

bool ReadVec2(const json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool ReadFloat(const json& j, const char* key, float& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<float>();
    return std::isfinite(out);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = "glider course: " + why;
    return false;
}

bool Parse(const json& j, GliderCourse& course, std::string* error) {
    if (!j.is_object()) return Fail(error, "not an object");
    if (!ReadFloat(j, "scrollSpeed", course.scrollSpeed) || !(course.scrollSpeed > 0))
        return Fail(error, "\"scrollSpeed\" must be a positive number");
    if (!ReadFloat(j, "stretchLength", course.stretchLength) || !(course.stretchLength > 0))
        return Fail(error, "\"stretchLength\" must be a positive number");
    if (!ReadFloat(j, "floor", course.floor) || !ReadFloat(j, "ceiling", course.ceiling) ||
        !(course.floor < course.ceiling))
        return Fail(error, "\"floor\" and \"ceiling\" must be numbers, the floor below");
    if (!j.contains("start") || !ReadVec2(j["start"], course.start) || !(course.start.y > course.floor) ||
        !(course.start.y < course.ceiling))
        return Fail(error, "\"start\" must be a point between the floor and the ceiling");
    if (!j.contains("stretches") || !j["stretches"].is_array() || j["stretches"].size() != 2)
        return Fail(error, "\"stretches\" must hold two stretches");
    for (const json& s : j["stretches"]) {
        GliderCourse::Stretch stretch;
        for (const json& o : s.value("obstacles", json::array())) {
            GliderCourse::Box box;
            if (!o.is_object() || !o.contains("at") || !ReadVec2(o["at"], box.centre) || !o.contains("size") ||
                !ReadVec2(o["size"], box.size) || !(box.size.x > 0) || !(box.size.y > 0))
                return Fail(error, "an obstacle needs \"at\" and a positive \"size\"");
            if (box.centre.x < 0 || box.centre.x > course.stretchLength)
                return Fail(error, "an obstacle lies outside its stretch");
            stretch.obstacles.push_back(box);
        }
        for (const json& i : s.value("items", json::array())) {
            GliderCourse::Item item;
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
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "glider course: not JSON";
        return std::nullopt;
    }
    GliderCourse course;
    if (!Parse(j, course, error)) return std::nullopt;
    return course;
}

}  // namespace vexor
