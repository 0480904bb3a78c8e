#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace vexor {

class JourneyRunner;

/// From the main menu's main panel: enters the poster scan, closes the safety message, waits until the camera's
/// poster is found and a character stands on it, and goes back to the main menu. Answers the character shown (its
/// registry key), or empty when the poster was not found.
std::string ScanThePoster(engine::Runtime& runtime, JourneyRunner& runner);

}  // namespace vexor
