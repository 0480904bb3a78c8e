#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "VexorMiniGame_CityRace": the kart race's managers (flow, recorder, objectives, clocks), the track's place and
/// the chase camera, the HUD with the objectives, lap times, time limit, speed, steering stick and pedals, the
/// countdown, the end messages, the result panel, pause, curtain and information window, for a landscape screen.
/// The track and the karts come from the loaded content when the race sets up.
void BuildCityRaceScene(engine::Runtime& runtime);

}  // namespace vexor
