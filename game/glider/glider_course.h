#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace vexor {

/// The glider's course as content describes it ("GliderCourse", written by tools/make_glider_course.py): the
/// scroll speed, the glider's start, the band it may fly in (floor and ceiling), and two stretches of equal length
/// used over and over, each with its obstacles (boxes from their centre) and items.
struct GliderCourse {
    struct Box {
        engine::Vec2 centre;
        engine::Vec2 size;
    };
    struct Item {
        engine::Vec2 position;
        int id = 1;
    };
    struct Stretch {
        std::vector<Box> obstacles;
        std::vector<Item> items;
    };
    float scrollSpeed = 4;
    engine::Vec2 start;
    float floor = -3.6f;
    float ceiling = 3.6f;
    float stretchLength = 32;
    std::vector<Stretch> stretches;

    /// Reads and checks a course: finite numbers, a positive speed and length, the start between floor and ceiling,
    /// exactly two stretches with positive sizes inside their length. Answers nothing, with `error` set, otherwise.
    static std::optional<GliderCourse> FromJson(std::string_view json, std::string* error);
};

}  // namespace vexor
