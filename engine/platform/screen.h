#pragma once

namespace engine {

/// How the screen is held: the game's scenes are landscape-left, some mini-games portrait.
enum class ScreenOrientation { LandscapeLeft, Portrait };

/// The display as the game asks for it: a service a front end reads to turn its window. Headless, the request is
/// only recorded, for tests and the journey runner to observe.
class Screen {
public:
    ScreenOrientation orientation() const { return orientation_; }
    void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }

private:
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
};

}  // namespace engine
