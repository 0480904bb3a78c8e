#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

/// The hill race course as content describes it ("HillRaceTrack", written by tools/make_hill_race.py): the ground
/// profile as a chain of points from left to right, where the car starts, the finish line's x, the milk items and
/// the rocks with the x of the trigger that wakes each.
struct HillTrack {
    struct Item {
        engine::Vec2 position;
        int id = 1;
    };
    /// A picture of the scenery: clouds drift and spin, balloons bounce.
    struct Decoration {
        enum class Kind { Cloud, Balloon };
        Kind kind = Kind::Cloud;
        engine::Vec2 position;
        float size = 1;
    };
    struct Rock {
        float spawnerX = 0;
        engine::Vec2 position;
        float radius = 0.45f;
    };
    std::vector<engine::Vec2> ground;
    engine::Vec2 start;
    float finishX = 0;
    std::vector<Item> items;
    std::vector<Rock> rocks;
    std::vector<Decoration> decorations;

    /// Reads and checks a course: at least two ground points with x increasing, finite numbers, the start and the
    /// finish over the ground, rocks with a positive radius, decorations of a known kind with a positive size. Answers nothing, with `error` set, for a bad course.
    static std::optional<HillTrack> FromJson(std::string_view json, std::string* error);
    /// The ground's height at `x` (the first or last point's beyond the ends).
    float GroundY(float x) const;
};

/// Builds the course under a new "Track" object: the ground (an edge chain tagged "Ground" and its drawn strips),
/// the finish trigger tagged "Finish", the milk items, each rock (tagged "Rock", inactive) with its spawner, and the
/// decoration behind the course.
engine::GameObject* BuildHillTrack(engine::Runtime& runtime, const HillTrack& track);

/// Registers the data template "HillCarModel": the hill car of a robot (`cid` and `colour` in the template data),
/// a body with two motor-driven wheels on suspension, the roof detector and the car controller, set active.
void RegisterHillCarTemplate(engine::Runtime& runtime);

}  // namespace vexor
