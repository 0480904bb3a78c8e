#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

struct GliderCourse;
struct HillTrack;

/// "VexorMiniGame_AcrobaticRace": the side view over the course "HillRaceTrack" of the registry (a content error
/// and no course without it), the car placed by the race controller, the camera following it, the pedals, the HUD,
/// the result panel, the car choice, pause, curtain and information window, for a landscape screen.
void BuildHillRaceScene(engine::Runtime& runtime);
/// The same scene over a given course.
void BuildHillRaceScene(engine::Runtime& runtime, const HillTrack& track);

/// "VexorMiniGame_Glider": the glider, the scrolling course "GliderCourse" of the registry, the floor and ceiling,
/// the start panel, the HUD with its pause, the result panel and the way back, for a landscape screen.
void BuildGliderScene(engine::Runtime& runtime);
void BuildGliderScene(engine::Runtime& runtime, const GliderCourse& course);

}  // namespace vexor
