#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

/// Checks of this module's content by data record type, for the content build: "AnimatorController" and
/// "Timeline". Each takes the JSON text and answers the first fault, naming its field, or nothing when it is good.
std::map<std::string, std::function<std::string(std::string_view)>, std::less<>> AnimationContentValidators();

}  // namespace engine
