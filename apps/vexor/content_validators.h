#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vexor::app {

/// The checks the content build runs on typed content, so bad content fails the build rather than the game:
/// animator controllers and cut-scene timelines (data assets) and image-target databases (binary assets).
std::map<std::string, std::function<std::string(std::string_view)>, std::less<>> ContentValidators();

}  // namespace vexor::app
